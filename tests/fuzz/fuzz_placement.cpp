// InsertByMode, Copy and Move with positions from the whole 32-bit range, against a model
// that tags every byte with where it came from.
#include <string>
#include <vector>

#include "document/text_sink.h"
#include "operations/add_page.h"
#include "operations/move_copy_page.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using stravo::PlaceMode;

struct Tagged {
    char byte;
    long long from;  // position in the original line, or 0 for an inserted byte
};

/// Where a piece goes: after this many bytes of a line of `length` bytes.
long long Split(PlaceMode mode, long long position, long long length) {
    if (mode == PlaceMode::Prefix) return 0;
    if (mode == PlaceMode::Suffix) return length;
    return std::clamp(position, 0LL, length);
}

std::vector<Tagged> Place(const std::string& s, const std::string& piece, PlaceMode mode,
                          long long position) {
    std::vector<Tagged> out;
    const long long split = Split(mode, position, static_cast<long long>(s.size()));
    for (long long i = 0; i < split; ++i) out.push_back({s[i], i + 1});
    for (char c : piece) out.push_back({c, 0});
    for (long long i = split; i < static_cast<long long>(s.size()); ++i) {
        out.push_back({s[i], i + 1});
    }
    return out;
}

std::string Text(const std::vector<Tagged>& tagged, long long dropFrom, long long dropTo) {
    std::string out;
    for (const Tagged& t : tagged) {
        if (t.from != 0 && t.from >= dropFrom && t.from <= dropTo) continue;
        out.push_back(t.byte);
    }
    return out;
}

/// The piece Copy takes: From below 1 counts as 1 without shortening the count.
std::string Piece(const std::string& s, long long from, long long to) {
    const long long count = to - from + 1;
    const long long start = std::max(from, 1LL);
    if (s.empty() || count < 0 || start > static_cast<long long>(s.size())) return {};
    return s.substr(
        static_cast<std::size_t>(start - 1),
        static_cast<std::size_t>(std::min(count, static_cast<long long>(s.size()) - start + 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stravo::fuzz::FuzzInput in(data, size);
    const auto mode = static_cast<PlaceMode>(in.Take<std::uint8_t>() % 3);
    const std::int32_t position = in.Take<std::int32_t>();
    const std::int32_t from = in.Take<std::int32_t>();
    const std::int32_t to = in.Take<std::int32_t>();
    const std::string text = in.TakeText(8);
    const std::string s = in.TakeRest();
    const std::string positionField = std::to_string(position);

    stravo::fuzz::Check(
        stravo::InsertByMode(s, text, mode, positionField, stravo::TTextEncoding::Windows1252) ==
            Text(Place(s, text, mode, position), 1, 0),
        "InsertByMode");

    const stravo::TSourceRange range =
        stravo::ReadSourceRange(std::to_string(from), std::to_string(to));
    const stravo::TPlacement place =
        stravo::ReadPlacement(mode, positionField, stravo::TTextEncoding::Windows1252);
    const std::string piece = Piece(s, from, to);
    const std::string copied = stravo::WriteToString(
        [&](stravo::TTextSink& out) { stravo::CopyRange(s, range, place, out); });
    stravo::fuzz::Check(copied == Text(Place(s, piece, mode, position), 1, 0), "Copy");
    const std::string moved = stravo::WriteToString(
        [&](stravo::TTextSink& out) { stravo::MoveRange(s, range, place, out); });
    // An empty piece moves nothing; otherwise the source positions go wherever they ended up.
    const std::string expected =
        piece.empty() ? s : Text(Place(s, piece, mode, position), from, to);
    stravo::fuzz::Check(moved == expected, "Move");
    return 0;
}
