/// Puts the board back as it was, which is many times quicker than a fork for each input.
///
/// The board is the static data that snapshot.ld gathers, the world's heap, and the fibers' stacks.
/// To know the last two, this module takes over the calls that allocate them. The price is that
/// ASan no longer watches the world's heap; the firmware's is static data, and stays watched.
#pragma once

namespace fuzz::snapshot {

/// Until this call, all that the process allocates counts as the board's.
void take();

/// While one exists the board may run, and what is allocated is the board's. Its end undoes it all.
class Excursion {
public:
    Excursion();
    Excursion(const Excursion&) = delete;
    ~Excursion();

private:
    int first_free_descriptor_;
};

} // namespace fuzz::snapshot
