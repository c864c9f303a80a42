#pragma once

#include <span>

#include "platform/matter/access/entry.h"

/// The access control lists of all fabrics. Call with the stack lock held.
namespace chip::Access {

inline constexpr uint16_t kMaxEntriesPerFabric = 4;

using EntryList = BoundedList<Entry, kMaxEntriesPerFabric>;

enum class Change : uint8_t {
    kChanged = 0,
    kAdded = 1,
    kRemoved = 2,
};

/// Hears of each entry that `author` has changed. A removed fabric's entries go without a word.
using Observer = void (*)(const Entry& entry, Change change, const Subject& author);

/// Loads the lists of the fabrics in the table, and erases a list when its fabric goes.
CHIP_ERROR Init(Observer observer);

/// Whether the subject may do what needs this privilege. A PASE session may do everything.
bool Check(const Subject& subject, const Resource& resource, Privilege privilege);

/// The entries of every fabric.
std::span<const Entry> Entries();

EntryList EntriesOf(FabricIndex fabric);

/// Stores a fabric's list, whose entries carry that fabric's index. After an error the old holds.
CHIP_ERROR SetEntries(FabricIndex fabric, const EntryList& entries, const Subject& author);

/// Gives a fabric that has just been added its first entry: Administer on the whole node for
/// `subject`, which must pass IsValidCaseSubject.
CHIP_ERROR AddAdministrator(FabricIndex fabric, NodeId subject, const Subject& author);

} // namespace chip::Access
