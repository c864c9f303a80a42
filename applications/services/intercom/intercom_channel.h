/// The link's slot for one channel. Its number is its place among the link's slots.
#pragma once

#include "applications/services/intercom/intercom.h"
#include "lib/kova/core/event_flag.h"

struct IntercomChannel {
    Intercom* intercom;
    KovaEventFlag* flags; ///< Holds the host's announcement, which is never taken back.
    IntercomRxCallback rx_callback;
    void* callback_context;
};

void intercom_channel_init(IntercomChannel* channel, Intercom* instance);

/// Hands a valid frame to the channel's callback, and stops the system if there is none.
void intercom_channel_call_callback(const IntercomChannel* channel, const IntercomFrame* frame);
