#pragma once

// Whether a symbol set can be read back: whether decoding the encoder's
// output gives every text of letters, digits and spaces back, and if not,
// what in the set stands in the way.

#include "codec/extended_codec.h"

namespace tinkvell::codec {

// What makes a symbol set ambiguous; the first that applies, in this order.
enum class Ambiguity {
    None,                 // every text of letters, digits and spaces comes back
    SpaceInDotOrDash,     // the dot or the dash holds a space, which cuts codes apart
    DotDashAlike,         // dot and dash write two letters alike ("a" as "n": dot dash = dash dot)
    SeparatorInsideCode,  // the separator turns up inside a code, or where a code
                          // and the separator after it meet
    SeparatorAcrossSpace, // the separator holds a space and is found where a space
                          // joins two codes of one word
};

// How a usable set fails to read back (None for a set that is not usable).
//
// The decoder cuts at the first space or the first separator, the separator
// winning a tie, and looks the code up in table order. For the encoder's
// output that cut is right everywhere exactly when
// - no dot or dash holds a space;
// - the renderings differ, that is dot + dash differs from dash + dot;
// - for a separator without a space: it occurs in no rendering r and starts
//   nowhere inside r in r + separator;
// - for a separator with a space: it starts nowhere inside or right after a
//   rendering r in r + " " + any continuation of the word.
// Linear in the lengths of the three strings.
[[nodiscard]] Ambiguity ambiguityOf(const SymbolSet& symbols);

// The same for the codes the options add: marks and signals with the
// extended characters. The telegraph code adds none, since a Chinese
// character is sent as digit codes and word separators. A set called safe
// reads back every text of what the options send, each character as
// decoding with the default symbols reads it ("A" as "a", "，" as ",").
[[nodiscard]] Ambiguity ambiguityOf(const SymbolSet& symbols, const CodecOptions& options);

} // namespace tinkvell::codec
