/// The three tables that the build generates from applications/manifest.cmake.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/kova/core/thread.h"

struct KovaString;
struct PipeSide;
enum CliCommandFlag : uint8_t;

/// A service: a thread that starts with the system and never ends.
struct TarvelInternalApplication {
    KovaThreadCallback app;
    const char* name;
    const char* appid;
    size_t stack_size;
};

/// Runs once in the thread "Init", after every service has been started.
using TarvelInternalOnStartHook = void (*)();

/// A command of the shell.
struct TarvelInternalCommandApplication {
    void (*callback)(PipeSide* pipe, KovaString* args, void* context);
    const char* name;
    size_t stack_size;
    CliCommandFlag flags;
};

extern const TarvelInternalApplication TARVEL_SERVICES[];
extern const size_t TARVEL_SERVICES_COUNT;

extern const TarvelInternalOnStartHook TARVEL_ON_SYSTEM_START[];
extern const size_t TARVEL_ON_SYSTEM_START_COUNT;

extern const TarvelInternalCommandApplication TARVEL_CLI_COMMANDS[];
extern const size_t TARVEL_CLI_COMMANDS_COUNT;
