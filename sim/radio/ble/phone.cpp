// The phones around the device, and the `phone` command.

#include <cstring>
#include <list>
#include <map>

#include "sim/radio/ble/connection.h"
#include "sim/radio/ble/discovery.h"
#include "sim/state_file.h"

namespace sim::radio::ble {
namespace {

// Numbers run from 0 to 9, and the last of them is the old phone.
constexpr uint8_t kPhoneCount = 10;
constexpr uint8_t kOldPhone = 9;
constexpr uint16_t kMaxMtu = 517;

/// Each phone's long-term key from its last pairing, or zeros.
StateFile key_file{"phones.bin", kPhoneCount * sizeof(LongTermKey), 0};

// Works through a queue of actions. act starts the first one, and its deed leads to on_outcome or
// on_refusal, which reports the result, removes the action and pauses for one connection interval
// before act runs again. A lost connection empties the queue instead.
class Phone final : public Central {
public:
    using Deed = std::function<void(Phone&)>;

    explicit Phone(uint8_t number) : number_(number) {}

    /// The phone does one thing at a time, in order. The deed must lead to `on_outcome`.
    void enqueue(std::string_view verb, Deed deed) {
        actions_.push_back({std::string(verb), std::move(deed)});
        // While the phone pauses, the timer will start the action. Starting it here as well would
        // run its deed twice.
        if(actions_.size() == 1 && !pause_.running()) act();
    }

    /// This does not wait for its turn.
    void disconnect() {
        // Asked first, since the disconnection changes the answer. Pending actions are reported as
        // refused before the disconnect itself is.
        const bool was_connected = is_connected();
        if(was_connected) central::disconnect();
        abandon_actions();
        say(was_connected ? "done disconnect" : "refused disconnect");
    }

    void connect() {
        // Undoes an earlier stall, which would otherwise carry over into the new connection.
        confirms_ = true;
        on_outcome(central::connect(*this));
    }

    void list_services() {
        for(const Uuid& uuid : discover_services()) {
            say("service " + uuid_text(uuid));
        }
        on_outcome(true);
    }

    void read(const Uuid& uuid) {
        const std::optional found = discover(uuid);
        // The phone turns itself down when the declaration lacks the property, without troubling
        // the radio. Such early exits still need on_outcome, or the queue would stop here.
        if(!found || !(found->properties & kRsiBleRead)) return on_outcome(false);
        central::read(found->value_handle);
    }

    void write(const Uuid& uuid, const Bytes& value) {
        const std::optional found = discover(uuid);
        if(!found || !(found->properties & kRsiBleWrite)) return on_outcome(false);
        central::write(found->value_handle, value);
    }

    void subscribe(const Uuid& uuid) {
        const std::optional found = discover(uuid);
        if(!found || !(found->properties & (kRsiBleNotify | kRsiBleIndicate))) {
            return on_outcome(false);
        }
        // Indications win where a characteristic offers both.
        const uint8_t wish =
            found->properties & kRsiBleIndicate ? kRsiBleIndicationsOn : kRsiBleNotificationsOn;
        // A CCCD is two bytes with the low one first, so the wish goes into the byte that
        // is_subscribed tests.
        central::write(find_cccd(found->value_handle), Bytes{wish, 0});
    }

    void encrypt() {
        LongTermKey key;
        // The file holds plain bytes, so the key is copied out and not read in place as a struct.
        std::memcpy(&key, &key_file.contents()[key_offset()], sizeof(key));
        central::encrypt(key);
    }

    void stall() {
        // From now on on_value returns false, so indications stay unconfirmed until the next
        // connect.
        confirms_ = false;
        on_outcome(true);
    }

    Identity identity() override {
        // Derived from the number alone, so a phone stays the same from run to run. The two
        // addresses differ in their last byte: the connection shows the private one, and pairing
        // reveals the other together with the irk.
        return {.address = {number_, 0x4E, 0x4F, 0x48, 0x50, 0x02},
                .irk = {'p', 'h', 'o', 'n', 'e', number_},
                .private_address = {number_, 0x4E, 0x4F, 0x48, 0x50, 0x4A}};
    }

    bool has_data_length_extension() const override { return number_ != kOldPhone; }

    bool on_value(uint16_t handle, std::span<const uint8_t> value) override {
        say("value " + uuid_text(find_attribute(handle)->type) + " " + to_hex(value));
        return confirms_;
    }

    void on_key(const LongTermKey& key) override {
        key_file.write(key_offset(), {reinterpret_cast<const uint8_t*>(&key), sizeof(key)});
    }

    void on_outcome(bool success) override {
        // This removes the first action, so one must be under way when an outcome arrives.
        finish(success ? "done" : "refused");
        pause_.start(kConnectionInterval);
    }

    void on_refusal(uint8_t error) override {
        finish("refused", " 0x" + to_hex({&error, 1}));
        pause_.start(kConnectionInterval);
    }

    void on_dropped() override {
        say("dropped");
        // No pause is needed, as nothing is left to start.
        abandon_actions();
    }

private:
    struct Action {
        std::string verb;
        Deed deed;
    };

    bool is_connected() const { return central::connected() == this; }
    // Phone 3 has its key at three times the key's size. Numbers below kPhoneCount stay within the
    // file.
    size_t key_offset() const { return number_ * sizeof(LongTermKey); }
    void say(const std::string& text) const { emit("phone " + to_decimal(number_) + " " + text); }

    void act() {
        // The pause also ends here after the last action, or after the queue was abandoned in the
        // meantime.
        if(actions_.empty()) return;
        // A copy, since the action may leave the list before its deed returns.
        const Action action = actions_.front();
        // Checked when the action's turn comes and not when it is queued, so a read may be queued
        // right behind the connect that it depends on.
        if(!is_connected() && action.verb != "connect") return on_outcome(false);
        action.deed(*this);
    }

    void finish(std::string_view how, const std::string& why = "") {
        // The verb is read from the first action, so the message must come before the removal.
        say(std::string(how) + " " + actions_.front().verb + why);
        actions_.pop_front();
    }

    void abandon_actions() {
        while(!actions_.empty()) {
            finish("refused");
        }
    }

    uint8_t number_;
    bool confirms_ = true;
    /// The first is under way, unless the phone is pausing.
    std::list<Action> actions_;
    Timer pause_{[this] { act(); }};
};

// A phone is made by the first command that names it and stays at its address, which matters
// because its timer and the connection point to it.
std::map<uint8_t, Phone> phones;

/// Empty if the verb or its arguments are wrong.
Phone::Deed parse_deed(std::string_view verb, Arguments& arguments) {
    // std::function calls a pointer to a member on the Phone it is given, so these methods serve
    // as deeds directly.
    if(verb == "connect") return &Phone::connect;
    if(verb == "services") return &Phone::list_services;
    if(verb == "encrypt") return &Phone::encrypt;
    if(verb == "stall") return &Phone::stall;
    // The outcome comes later, from hand_out_keys, give_up or the loss of the connection.
    if(verb == "pair") return [](Phone&) { central::pair(); };
    if(verb == "tune") {
        return [](Phone& phone) {
            central::tune();
            phone.on_outcome(true);
        };
    }
    if(verb == "mtu") {
        // The lower bound matters, because central::exchange_mtu caps the value at the top only.
        const std::optional mtu = arguments.number(kRsiBleDefaultMtu, kMaxMtu);
        if(!mtu) return {};
        return [=](Phone& phone) {
            central::exchange_mtu(static_cast<uint16_t>(*mtu));
            phone.on_outcome(true);
        };
    }

    // The remaining verbs take a UUID. An unknown verb also comes this way and is turned down here
    // or at the last check.
    const std::optional uuid = parse_uuid(arguments.word().value_or(""));
    if(!uuid) return {};
    if(verb == "read") return [=](Phone& phone) { phone.read(*uuid); };
    if(verb == "subscribe") return [=](Phone& phone) { phone.subscribe(*uuid); };

    // A write without HEX sends an empty value, whereas malformed HEX leaves this without one and
    // is refused.
    const std::optional value = arguments.done() ? Bytes{} : arguments.hex();
    if(verb != "write" || !value) return {};
    return [=](Phone& phone) { phone.write(*uuid, *value); };
}

Reply phone_command(Arguments& arguments) {
    const std::optional number = arguments.number(0, kPhoneCount - 1);
    const std::string_view verb = arguments.word().value_or("");
    const bool leaving = verb == "disconnect";
    const Phone::Deed deed = leaving ? nullptr : parse_deed(verb, arguments);
    // Surplus words are caught here, since parse_deed reads no further than its verb needs. No
    // phone has been created yet if the command is wrong.
    if(!number || !(leaving || deed) || !arguments.done()) return Reply::usage();

    const auto index = static_cast<uint8_t>(*number);
    Phone& phone = phones.try_emplace(index, index).first->second;
    if(leaving) {
        // Bypasses the queue, so a phone can leave while an action is still waiting for its
        // answer.
        phone.disconnect();
    } else {
        phone.enqueue(verb, deed);
    }
    return Reply::ok();
}

const Command kPhoneCommand{
    "phone N connect|disconnect|pair|encrypt|services|tune|stall|mtu M|read UUID|subscribe UUID"
    "|write UUID [HEX]",
    phone_command};

} // namespace
} // namespace sim::radio::ble
