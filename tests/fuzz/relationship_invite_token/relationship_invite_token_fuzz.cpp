// The input is read as pasted text. Whatever token is taken must be of the
// form the backend issues (never empty, never with "/", "." alone or a
// blank), must come from a text of at most 2,048 characters, and must be
// taken again from itself and from the web and app links built around it.
#include "app/share_link/relationships/relationship_invite_token.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

using lirva::app::share_link::relationships::kMaxInviteInputLength;
using lirva::app::share_link::relationships::relationshipInviteTokenFromInput;

namespace relationship_invite_token_fuzz {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkTaken(const QString &input, const QString &token) {
    require(input.trimmed().size() <= kMaxInviteInputLength);
    require(!token.isEmpty() && token.size() <= 128);
    for (const QChar c : token) {
        require(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_'));
    }
    require(relationshipInviteTokenFromInput(token) == token);
    require(relationshipInviteTokenFromInput(QStringLiteral(" https://lirva.app/invite/") + token +
                                             QStringLiteral("?from=x#top ")) == token);
    require(relationshipInviteTokenFromInput(QStringLiteral("lirvaapp://invite/") + token) ==
            token);
}

} // namespace relationship_invite_token_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace relationship_invite_token_fuzz;
    const QString text = lirva::fuzz::toText(data, size);
    if (const std::optional<QString> token = relationshipInviteTokenFromInput(text)) {
        checkTaken(text, *token);
    }
    return 0;
}
