// SPDX-License-Identifier: Apache-2.0
// Cutting a stream message's fields, against the cutting rule read word for word: the input as a
// whole message with the three real delimiter pairs, and the input cut into delimiters of its own
// and a message; then the record built from the fields.

#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_support.h"
#include "reference_fields.h"
#include "stream/message_fields.h"
#include "stream/record_file.h"

namespace {

// Holds the cutting code to a plain reference in both directions: where the reference finds a
// field the code must return it, and where it finds none the code must throw FieldNotFound. The
// whole input first goes through the real delimiters, then through cutMessage and the record
// format; after that the same bytes are split again into two delimiters and a message for this
// check alone. Any other exception escapes and ends the run as a finding.
void checkOne(std::string_view message, std::string_view opening, std::string_view closing) {
    const auto want = fuzz::literalField(message, opening, closing);
    try {
        const std::string_view got = pelloran::extractField(message, opening, closing);
        fuzz::require(want.has_value(), "a message without the opening fails");
        // Comparing addresses as well as lengths rejects a copy or an equal run of bytes elsewhere
        // in the message; even an empty field must start at the right place.
        fuzz::require(got.data() == want->data() && got.size() == want->size(),
                      "extractField cuts what the rule cuts, in place");
    } catch (const pelloran::FieldNotFound&) {
        fuzz::require(!want, "only a missing opening fails");
    }
}

void checkMessage(std::string_view message) {
    checkOne(message, pelloran::kTextOpening, pelloran::kTextClosing);
    checkOne(message, pelloran::kScreenNameOpening, pelloran::kScreenNameClosing);
    checkOne(message, pelloran::kIdOpening, pelloran::kIdClosing);

    const auto want = fuzz::literalFields(message);
    pelloran::MessageFields got;
    try {
        got = pelloran::cutMessage(message);
    } catch (const pelloran::FieldNotFound& e) {
        fuzz::require(!want, "cutMessage fails only for a missing opening");
        const std::string_view what = e.what();
        // Picks the earliest missing opening: with the text present but screen name and id both
        // absent, the error must name the screen name. The id needs no test, since one of the
        // three is known to be missing.
        const std::string_view firstMissing =
            !fuzz::literalField(message, pelloran::kTextOpening, "")         ? ",\"text\":\""
            : !fuzz::literalField(message, pelloran::kScreenNameOpening, "") ? ",\"screen_name\":\""
                                                                             : ",\"id\":";
        fuzz::require(what.find(firstMissing) != std::string_view::npos,
                      "the failure names the first missing opening, in the order text, "
                      "screen name, id");
        // Nothing was cut, and want is empty, so the checks below must not run.
        return;
    }
    // Must stay ahead of the lines that dereference want.
    fuzz::require(want.has_value(), "cutMessage cuts only messages with all three openings");
    fuzz::require(got.text == want->text && got.user == want->user && got.status_id == want->id,
                  "cutMessage's fields are the rule's");
    fuzz::require(got.link_to_tweet == fuzz::literalLink(want->user, want->id),
                  "the link is the base, the screen name, /status/ and the id, unchanged");

    static constexpr std::string_view kLines[] = {"Sentiment: Postive", "Sentiment: Neutral",
                                                  "Sentiment: Negative"};
    for (const std::string_view line : kLines) {
        // Starting from a non-empty string shows that format appends and leaves earlier bytes
        // alone.
        std::string record = "earlier bytes\n";
        pelloran::RecordFile::format(record, got, line);
        fuzz::require(record == "earlier bytes\n" + fuzz::literalRecord(*want, line),
                      "format appends the six-line record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkMessage(fuzz::asText(data, size));

    // Delimiters of the input's own choosing, searched the same way as the real ones.
    FuzzedDataProvider input(data, size);
    // Takes at most 24 bytes and may come out empty, so empty delimiters are tried too.
    const std::string opening = input.ConsumeRandomLengthString(24);
    const std::string closing = input.ConsumeRandomLengthString(24);
    const std::string message = input.ConsumeRemainingBytesAsString();
    checkOne(message, opening, closing);
    return 0;
}
