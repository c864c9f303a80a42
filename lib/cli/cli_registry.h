/// A table of shell commands by name. Any thread may use it, also while shells run on it.
#pragma once

#include <vector>

#include "lib/cli/cli_command.h"
#include "lib/kova/core/semaphore.h"

/// The record of the system's own registry.
inline constexpr char RECORD_CLI[] = "cli";

struct CliRegistry;

struct CliRegistryCommand {
    void* context;
    CliCommandExecuteCallback execute_callback;
    CliCommandFlag flags;
    size_t stack_depth;           ///< In bytes.
    KovaSemaphore* run_semaphore; ///< The registry's; null unless the command is exclusive.
};

CliRegistry* cli_registry_alloc();

/// No shell may still be using it.
void cli_registry_free(CliRegistry* registry);

template <>
struct kova::Free<CliRegistry> : kova::FreeWith<cli_registry_free> {};

/// Adds a command, or replaces the one of that name. The name is copied, and may hold no space.
void cli_registry_add_command_ex(CliRegistry* registry, const char* name, CliCommandFlag flags,
                                 CliCommandExecuteCallback callback, void* context,
                                 size_t stack_size);

/// The same, with a stack of 4096 bytes.
void cli_registry_add_command(CliRegistry* registry, const char* name, CliCommandFlag flags,
                              CliCommandExecuteCallback callback, void* context);

/// Returns false, and leaves `command` alone, for an unknown name.
[[nodiscard]] bool cli_registry_get_command(CliRegistry* registry, const KovaString* name,
                                            CliRegistryCommand* command);

struct CliRegistryEntry {
    kova::Owned<KovaString> name;
    kova::Owned<KovaSemaphore> run_semaphore;
    CliRegistryCommand command;
};

/// The entries, sorted by name, are valid between a lock and its unlock. Locks nest.
void cli_registry_lock(CliRegistry* registry);
void cli_registry_unlock(CliRegistry* registry);
const std::vector<CliRegistryEntry>& cli_registry_get_commands(CliRegistry* registry);

/// Holds a registry's lock for its lifetime.
class [[nodiscard]] CliRegistryLock {
public:
    explicit CliRegistryLock(CliRegistry* registry) : registry_(registry) {
        cli_registry_lock(registry_);
    }
    ~CliRegistryLock() { cli_registry_unlock(registry_); }

    CliRegistryLock(const CliRegistryLock&) = delete;
    CliRegistryLock& operator=(const CliRegistryLock&) = delete;

private:
    CliRegistry* registry_;
};
