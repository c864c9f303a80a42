#include "lib/cli/cli_registry.h"

#include <algorithm>
#include <cstring>

#include "lib/kova/core/check.h"
#include "lib/kova/core/mutex.h"

struct CliRegistry {
    std::vector<CliRegistryEntry> commands;
    kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeRecursive)};
};

namespace {

constexpr size_t kDefaultStackSize = 4096;

std::string_view name_of(const CliRegistryEntry& entry) {
    return kova::view(entry.name.get());
}

} // namespace

CliRegistry* cli_registry_alloc() {
    return new CliRegistry;
}

void cli_registry_free(CliRegistry* registry) {
    cli_registry_lock(registry);
    delete registry;
}

void cli_registry_add_command_ex(CliRegistry* registry, const char* name, CliCommandFlag flags,
                                 CliCommandExecuteCallback callback, void* context,
                                 size_t stack_size) {
    kova_check(registry && name && callback);
    kova_check(!(flags & CliCommandFlagUseShellThread) || !(flags & CliCommandFlagDontAttachStdio));
    kova_check(!std::strchr(name, ' '));

    CliRegistryEntry entry;
    entry.name.reset(kova_string_alloc_set_str(name));
    if(flags & CliCommandFlagExclusive) entry.run_semaphore.reset(kova_semaphore_alloc(1, 1));
    entry.command = {context, callback, flags, stack_size, entry.run_semaphore.get()};

    const kova::LockGuard lock(registry->mutex);
    const auto place = std::ranges::lower_bound(registry->commands, name_of(entry), {}, name_of);
    if(place != registry->commands.end() && name_of(*place) == name) {
        *place = std::move(entry);
    } else {
        registry->commands.insert(place, std::move(entry));
    }
}

void cli_registry_add_command(CliRegistry* registry, const char* name, CliCommandFlag flags,
                              CliCommandExecuteCallback callback, void* context) {
    cli_registry_add_command_ex(registry, name, flags, callback, context, kDefaultStackSize);
}

bool cli_registry_get_command(CliRegistry* registry, const KovaString* name,
                              CliRegistryCommand* command) {
    kova_check(registry && name && command);
    const kova::LockGuard lock(registry->mutex);
    const auto found = std::ranges::find(registry->commands, kova::view(name), name_of);
    if(found == registry->commands.end()) return false;
    *command = found->command;
    return true;
}

void cli_registry_lock(CliRegistry* registry) {
    kova_check(registry);
    kova_check(kova_mutex_acquire(registry->mutex.get(), KovaWaitForever) == KovaStatusOk);
}

void cli_registry_unlock(CliRegistry* registry) {
    kova_check(registry);
    kova_check(kova_mutex_release(registry->mutex.get()) == KovaStatusOk);
}

const std::vector<CliRegistryEntry>& cli_registry_get_commands(CliRegistry* registry) {
    kova_check(registry);
    return registry->commands;
}
