// The record reader on random bytes: it never crashes, refuses or reads, and
// a record it reads is written as text that reads back as the same record
// and the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/learner_record.h"

using namespace tinkvell::record;

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ReadResult read = readRecord(bytes);
    if (!read.record.has_value()) {
        check(read.error != ReadError::BadValue || !read.field.empty());
        return 0;
    }
    const std::string text = read.record->toText();
    const ReadResult again = readRecord(text);
    check(again.record.has_value());
    check(*again.record == *read.record);
    check(again.record->toText() == text);
    return 0;
}
