/// A stress run of the core library's kernel objects; it prints the counts that it ends with.
#pragma once

void run_stress();
