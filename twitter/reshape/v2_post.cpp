// SPDX-License-Identifier: Apache-2.0
#include "twitter/reshape/v2_post.h"

#include <array>
#include <stdexcept>

#include "twitter/answers/answer.h"
#include "twitter/json/json_reader.h"
#include "twitter/reshape/v11_message.h"

namespace twitter {
namespace {

struct Author {
    std::string_view id;
    std::string_view username;
    std::string_view name;
};

// What the one pass over a message finds: views into the raw message.
struct Found {
    bool isPost = false;
    bool hasText = false;
    bool hasErrors = false;
    std::string_view id, text, authorId, createdAt;
    // The users of "includes", most often just the author; a few more are kept in place.
    std::array<Author, 8> authors;
    std::size_t authorCount = 0;
};

void readData(JsonReader& r, Found& f) {
    f.isPost = true;
    r.object([&](std::string_view n) {
        if (n == "id") {
            f.id = r.stringOrSkip();
        } else if (n == "text") {
            f.hasText = r.peek() == '"';
            f.text = r.stringOrSkip();
        } else if (n == "author_id") {
            f.authorId = r.stringOrSkip();
        } else if (n == "created_at") {
            f.createdAt = r.stringOrSkip();
        } else {
            r.skip();
        }
    });
}

void readUser(JsonReader& r, Found& f) {
    if (r.peek() != '{') {
        r.skip();
        return;
    }
    Author a;
    r.object([&](std::string_view k) {
        if (k == "id") {
            a.id = r.stringOrSkip();
        } else if (k == "username") {
            a.username = r.stringOrSkip();
        } else if (k == "name") {
            a.name = r.stringOrSkip();
        } else {
            r.skip();
        }
    });
    // Kept: the first user, the author, and any while the author is not known yet (the users may
    // come before the post).
    if (f.authorCount < f.authors.size() && !a.id.empty() &&
        (f.authorCount == 0 || a.id == f.authorId || f.authorId.empty()))
        f.authors[f.authorCount++] = a;
}

void readIncludes(JsonReader& r, Found& f) {
    r.object([&](std::string_view n) {
        if (n != "users" || r.peek() != '[') {
            r.skip();
            return;
        }
        r.array([&] { readUser(r, f); });
    });
}

void readRules(JsonReader& r, V2StreamMessage& m) {
    m.listsRules = true;
    r.array([&] {
        if (r.peek() != '{') {
            r.skip();
            return;
        }
        r.object([&](std::string_view k) {
            if (k == "id") {
                m.matchingRules.emplace_back(r.stringOrSkip());
            } else if (k == "tag") {
                m.matchingTags.emplace_back(r.stringOrSkip());
            } else {
                r.skip();
            }
        });
    });
}

// False when the message is not a JSON object of the shape read.
bool readMessage(std::string_view raw, Found& f, V2StreamMessage& m) {
    try {
        JsonReader r(raw);
        r.object([&](std::string_view name) {
            if (name == "data" && r.peek() == '{') {
                readData(r, f);
            } else if (name == "includes" && r.peek() == '{') {
                readIncludes(r, f);
            } else if (name == "matching_rules" && r.peek() == '[') {
                readRules(r, m);
            } else {
                f.hasErrors = f.hasErrors || name == "errors";
                r.skip();
            }
        });
        return r.atEnd();
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace

V2StreamMessage readV2StreamMessage(std::string_view raw) {
    V2StreamMessage m;
    Found f;
    if (!readMessage(raw, f, m))
        return V2StreamMessage{};
    if (!f.isPost) {
        m.matchingRules.clear();
        m.matchingTags.clear();
        if (f.hasErrors) {
            // Rare, and shaped as an error answer is: read as one.
            m.kind = V2StreamMessage::Kind::Problems;
            m.problems = readAnswer(raw).problems;
        }
        return m;
    }
    if (!f.hasText || f.id.empty())
        return V2StreamMessage{};  // not a post we can show
    V11PostParts post;
    post.id = f.id;
    post.text = f.text;
    post.createdAt = f.createdAt;
    post.authorId = f.authorId;
    for (std::size_t k = 0; k < f.authorCount; ++k) {
        const Author& a = f.authors[k];
        if (!a.id.empty() && a.id == f.authorId) {
            post.hasAuthor = true;
            post.authorName = a.name;
            post.authorUsername = a.username;
            break;
        }
    }
    appendV11Message(m.v11Message, post);
    m.kind = V2StreamMessage::Kind::Post;
    m.id = f.id;
    if (post.hasAuthor)
        m.authorId = f.authorId;
    return m;
}

}  // namespace twitter
