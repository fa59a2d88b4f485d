// The input is read as pasted text, with and without the product's web
// hosts, and as a join field reads what was pasted there. Whatever short id is taken must be of the
// short-id form (never empty, "." or ".."), must be taken again from itself and from the app's and
// the web's links built around it.
#include "app/base/deep_link/share_link_short_id.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

using lirva::app::base::deep_link::isShareLinkShortId;
using lirva::app::base::deep_link::kMaxShareLinkShortIdLength;
using lirva::app::base::deep_link::pastedShareLinkShortId;
using lirva::app::base::deep_link::shareLinkShortId;

namespace share_link_short_id_fuzz {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void checkTaken(const QString &id) {
    require(!id.isEmpty() && id.size() <= kMaxShareLinkShortIdLength);
    require(id != QStringLiteral(".") && id != QStringLiteral(".."));
    require(isShareLinkShortId(id));
    for (const QChar c : id) {
        require(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_'));
    }
    require(shareLinkShortId(id) == id);
    require(shareLinkShortId(QStringLiteral("lirvaapp://share/") + id) == id);
    require(shareLinkShortId(QStringLiteral("https://lirva.app/s/") + id,
                             {QStringLiteral("lirva.app")}) == id);
    // The sentence the app copies, and the link without its scheme.
    require(pastedShareLinkShortId(
                QStringLiteral("Listen to music with me! https://lirva.app/share/") + id) == id);
    require(pastedShareLinkShortId(QStringLiteral("lirva.app/share/") + id) == id);
}

} // namespace share_link_short_id_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace share_link_short_id_fuzz;
    const QString text = lirva::fuzz::toText(data, size);
    if (const std::optional<QString> id = shareLinkShortId(text)) {
        checkTaken(*id);
    }
    const std::optional<QString> onProductHosts =
        shareLinkShortId(text, {QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")});
    if (onProductHosts) {
        checkTaken(*onProductHosts);
        // A product link is a link at all.
        require(shareLinkShortId(text).has_value());
    }
    // A join field takes at least what a link takes, and the same id.
    const std::optional<QString> pasted = pastedShareLinkShortId(text);
    if (pasted) {
        checkTaken(*pasted);
    }
    if (const std::optional<QString> id = shareLinkShortId(text)) {
        require(pasted == id);
    }
    // A bare code is taken as it is.
    if (isShareLinkShortId(text)) {
        require(shareLinkShortId(text) == text);
    }
    return 0;
}
