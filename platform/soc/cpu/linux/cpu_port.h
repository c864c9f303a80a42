#pragma once

#define CPU_RAM_CODE
#define CPU_RAM_ONLY_CODE
