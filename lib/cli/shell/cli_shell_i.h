/// What the parts of the shell share.
#pragma once

#include <array>
#include <span>

#include "lib/cli/cli_ansi.h"
#include "lib/cli/shell/cli_shell.h"
#include "lib/kova/core/api_lock.h"
#include "lib/kova/core/event_loop_timer.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/thread.h"

struct CliShellCompletions;
struct CliShellLine;

/// Returns whether it handled the key. The shell flushes what it printed.
using CliShellKeyComboAction = bool (*)(CliKeyCombo combo, void* context);

struct CliShellKeyComboRecord {
    CliKeyCombo combo;
    CliShellKeyComboAction action;
};

/// The keys of one component. `fallback`, if any, gets those that no record handled.
struct CliShellKeyComboSet {
    CliShellKeyComboAction fallback;
    std::span<const CliShellKeyComboRecord> records;
};

enum CliShellApiRequestType : uint8_t {
    CliShellApiRequestTypeNotification,
};

struct CliShellApiRequest {
    CliShellApiRequestType type;
    KovaApiLock api_lock;
    const KovaString* notification;
};

/// The creator's registry, and then the shell's own of built-ins.
using CliShellRegistries = std::array<CliRegistry*, 2>;

struct CliShell {
    static constexpr uint32_t kMaxPendingRequests = 4;

    CliShellMotd motd;
    void* callback_context;
    PipeSide* pipe;
    CliShellRegistries registries;
    const CliCommandExternalConfig* ext_config;
    const char* prompt = nullptr;
    bool free_pipe_on_exit = false;
    kova::Owned<KovaThread> thread;

    kova::Queue<CliShellApiRequest> api_queue{kMaxPendingRequests};
    kova::Owned<KovaMutex> api_mutex{kova_mutex_alloc(KovaMutexTypeNormal)};
    bool has_ended = false; ///< Under `api_mutex`. Nothing is queued once it is set.

    // These belong to the shell's thread, and exist while it runs.
    KovaEventLoop* event_loop = nullptr;
    CliAnsiParser* ansi_parser = nullptr;
    KovaEventLoopTimer* ansi_parsing_timer = nullptr;
    CliShellCompletions* completions = nullptr;
    CliShellLine* line = nullptr;
};

/// Names are listed in a grid of this many columns, each this wide.
inline constexpr size_t kCliGridColumns = 3;
inline constexpr size_t kCliGridCellWidth = 30;

/// Calls `visit(name)` for every command of the shell.
template <typename Visitor>
void cli_shell_for_each_name(const CliShellRegistries& registries, Visitor visit) {
    for(CliRegistry* registry : registries) {
        const CliRegistryLock lock{registry};
        for(const CliRegistryEntry& entry : cli_registry_get_commands(registry)) {
            visit(entry.name.get());
        }
    }
}

/// The shell reads its pipe only between these two; a command has it the rest of the time.
void cli_shell_install_pipe(CliShell* shell);
void cli_shell_detach_pipe(CliShell* shell);

/// A new registry with `help`, `?` and `exit`.
CliRegistry* cli_shell_alloc_builtins(CliShell* shell);
