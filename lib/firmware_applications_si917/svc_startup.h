#pragma once

/// Starts every service, in the manifest's order and without waiting for any, and then runs the
/// start hooks one after another in the calling thread.
///
/// This does not decide when a service becomes usable. Its users open its record, which waits.
void tarvel_init_services();
