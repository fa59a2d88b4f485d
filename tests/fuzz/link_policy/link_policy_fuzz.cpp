// The input is read three ways: as one link, as command-line arguments (one
// per line) and as a message on the running instance's socket. Whatever the
// policy takes must be a link of the application's scheme or of a product
// web host, within the bound of its wire form, and must reach the running
// instance unchanged: a link taken at intake is never refused or altered by
// the hand-over.
#include "app/base/single_instance/link_forwarding.h"
#include "app/base/single_instance/link_policy.h"
#include "tests/fuzz/support/fuzz_input.h"

#include <cstdlib>

using lirva::app::base::single_instance::encodeForwardedLinks;
using lirva::app::base::single_instance::ForwardedLine;
using lirva::app::base::single_instance::ForwardedMessage;
using lirva::app::base::single_instance::LinkPolicy;
using lirva::app::base::single_instance::readForwardedMessage;

namespace link_policy_fuzz {

// The web hosts of the shipped configuration.
const LinkPolicy &policy() {
    static const LinkPolicy shipped({QStringLiteral("lirva.app"), QStringLiteral("www.lirva.app")});
    return shipped;
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// What the policy lets through, whoever asks.
void checkTaken(const QUrl &url) {
    require(policy().allows(url));
    const QByteArray wire = LinkPolicy::wireForm(url);
    require(!wire.isEmpty() && wire.size() <= 2048);
    for (const char c : wire) {
        require(c > ' ' && c < 0x7f);
    }
    const QString scheme = url.scheme().toLower();
    require(scheme == QStringLiteral("lirvaapp") || scheme == QStringLiteral("https"));
    require(!url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')));
    if (scheme == QStringLiteral("https")) {
        const QString host = url.host(QUrl::FullyEncoded).toLower();
        require(host == QStringLiteral("lirva.app") || host == QStringLiteral("www.lirva.app"));
        require(url.port(443) == 443);
    }
    // The running instance reads exactly the wire form back.
    const std::optional<QUrl> again = policy().accept(QString::fromLatin1(wire));
    require(again.has_value() && LinkPolicy::wireForm(*again) == wire);
}

QList<QUrl> linksOf(const ForwardedMessage &message) {
    QList<QUrl> links;
    for (const ForwardedLine &line : message.lines) {
        if (line.link) {
            links << *line.link;
        }
    }
    return links;
}

} // namespace link_policy_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace link_policy_fuzz;
    const QString text = lirva::fuzz::toText(data, size);

    if (const std::optional<QUrl> link = policy().accept(text)) {
        checkTaken(*link);
    }

    QStringList arguments{QStringLiteral("lirva")};
    arguments << text.split(QLatin1Char('\n'));
    const QList<QUrl> links = policy().linksFromArguments(arguments);
    require(links.size() <= 16);
    const std::optional<QByteArray> message = encodeForwardedLinks(links);
    require(message.has_value() && message->size() <= LinkPolicy::kMaxMessageBytes);
    const ForwardedMessage delivered = readForwardedMessage(*message, policy());
    require(delivered.activation == links.isEmpty());
    require(delivered.lines.size() == links.size());
    const QList<QUrl> received = linksOf(delivered);
    require(received.size() == links.size());
    for (qsizetype i = 0; i < links.size(); ++i) {
        checkTaken(links[i]);
        require(LinkPolicy::wireForm(received[i]) == LinkPolicy::wireForm(links[i]));
    }

    const ForwardedMessage fromSocket =
        readForwardedMessage(lirva::fuzz::toBytes(data, size), policy());
    const QList<QUrl> taken = linksOf(fromSocket);
    require(taken.size() <= 16);
    for (const QUrl &link : taken) {
        checkTaken(link);
    }
    return 0;
}
