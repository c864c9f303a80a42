#pragma once

#define CPU_RAM_CODE
