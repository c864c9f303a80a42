#include "sim/failure.h"

#include <map>

#include "sim/console.h"

namespace sim {
namespace {

struct Failure {
    uint32_t status;
    int64_t times;
};

std::map<std::string, Failure, std::less<>> failures;

Reply fail(Arguments& arguments) {
    const std::optional function = arguments.word();
    const std::optional status = arguments.number(INT32_MIN, UINT32_MAX);
    const std::optional times = arguments.done() ? 1 : arguments.number(0, UINT32_MAX);
    if(!function || !status || !times || !arguments.done()) return Reply::usage();
    failures[std::string(*function)] = {static_cast<uint32_t>(*status), *times};
    return Reply::ok();
}

const Command kFail("fail FUNCTION STATUS [TIMES]", fail);

} // namespace

std::optional<uint32_t> take_failure(std::string_view function) {
    const auto found = failures.find(function);
    if(found == failures.end() || found->second.times == 0) return std::nullopt;
    --found->second.times;
    return found->second.status;
}

} // namespace sim
