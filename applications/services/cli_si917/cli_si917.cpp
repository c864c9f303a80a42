// The system's registry of shell commands.

#include <span>

#include "applications/services/cli_commands_common/cli_commands_common.h"
#include "lib/cli/cli_registry.h"
#include "lib/firmware_applications_si917/applications.h"
#include "lib/kova/core/record.h"

namespace {

void cli_commands_init(CliRegistry* registry) {
    cli_registry_add_command(registry, "device_info", CliCommandFlagParallelSafe,
                             cli_command_device_info, nullptr);
    for(const auto& row : std::span(TARVEL_CLI_COMMANDS, TARVEL_CLI_COMMANDS_COUNT)) {
        cli_registry_add_command_ex(registry, row.name, row.flags, row.callback, nullptr,
                                    row.stack_size);
    }
}

} // namespace

void cli_on_system_start() {
    CliRegistry* const registry = cli_registry_alloc();
    cli_commands_init(registry);
    kova_record_create(RECORD_CLI, registry);
}
