/// The BLE service's side that faces the radio. These functions are for "BleSrv", and all but the
/// first two need the worker to exist.
#pragma once

#include <span>
#include <string_view>

#include "platform/radio/rsi_bt.h"

struct BleServiceObject;

/// Runs on "BleWorker": when a bonded phone's link has been encrypted, and with an empty address
/// when any phone has left.
using BleConnectionStateChanged = void (*)(void* context, bool connected,
                                           const RsiAddressText& address);

bool ble_worker_exists();

/// Waits for the radio processor's first boot. False if that failed, or if a laboratory command has
/// since shut it down or booted it for a test of its own.
bool ble_worker_has_radio();

/// Makes the worker, once: loads the bond and sets the radio up. Stops the system if the radio has
/// no address or takes no name.
void ble_worker_init(BleConnectionStateChanged callback, void* context);

/// Starts advertising. Returns false if the device then neither advertises nor is connected.
[[nodiscard]] bool ble_worker_start();

/// Whether advertising could not be started again when the last phone left. Only a start retries.
bool ble_worker_advertising_failed();

/// Ends the advertising or the connection, and waits for the thread to end, which may first have to
/// call the status callback. Does nothing if the worker is idle.
void ble_worker_stop();

/// Gives the radio a service's attributes. The caller holds the service's lock.
[[nodiscard]] bool ble_worker_register_service(BleServiceObject* service);

/// Makes `data` a characteristic's value, and sends it to a subscribed phone in as many chunks as
/// its MTU needs. It waits for each indication's confirmation; a phone that gives none is dropped.
void ble_worker_send(uint16_t handle, std::span<const uint8_t> data, uint8_t cccd_value);

/// The host has the value that the phone wrote to that handle: the phone gets its answer.
void ble_worker_receive_confirm(uint16_t handle);

/// Changes the advertised name, at once if the device is advertising.
void ble_worker_set_name(std::string_view name);

/// Returns whether a bond was removed from storage. The one in memory is forgotten either way.
[[nodiscard]] bool ble_worker_forget_pairing();

/// The status callback may call this too.
bool ble_worker_pairing_exists();
