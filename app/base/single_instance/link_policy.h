#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace lirva::app::base::single_instance {

// An argument that is not taken as a link, and why.
struct LinkRefusal {
    QString text;
    QString reason;
};

// What a link from outside the process (command line, another instance, a
// push message) must look like before anything acts on it: the
// application's scheme, or https on one of the product's web hosts exactly
// (compared without case, no user information, the default port only).
class LinkPolicy {
public:
    // The bound of one link, counted on its wire form (`wireForm`: the
    // percent-encoded text, ASCII only, so characters and bytes agree). That
    // is the form the forwarding writes and the running instance checks
    // again, so a link accepted anywhere is never too long anywhere else.
    static constexpr qsizetype kMaxLinkBytes = 2048;
    static constexpr int kMaxLinksPerMessage = 16;
    // Room for the most links one message may carry, each at the bound, one
    // per line: whatever the policy accepts fits in one message.
    static constexpr qsizetype kMaxMessageBytes = kMaxLinksPerMessage * (kMaxLinkBytes + 1);

    // The application's scheme only: without web hosts no https link passes.
    LinkPolicy() = default;
    // Also https links of `webHosts` (the product's web domains, from the
    // configuration); empty entries are ignored.
    explicit LinkPolicy(const QStringList &webHosts);

    // The link, when `text` is a bounded, well-formed absolute URL that
    // `allows`; else nothing, with `reason`.
    [[nodiscard]] std::optional<QUrl> accept(const QString &text, QString *reason = nullptr) const;
    // The same rules for a link that is already parsed (routing, push).
    [[nodiscard]] bool allows(const QUrl &url, QString *reason = nullptr) const;
    // The arguments (program name excluded) that are acceptable links, at
    // most kMaxLinksPerMessage. Arguments that look like links (they have a
    // ':') but are not taken go to `refusals`.
    [[nodiscard]] QList<QUrl> linksFromArguments(const QStringList &arguments,
                                                 QList<LinkRefusal> *refusals = nullptr) const;

    // The text a link travels as and is measured in.
    [[nodiscard]] static QByteArray wireForm(const QUrl &url) {
        return url.toEncoded(QUrl::FullyEncoded);
    }

    // Lower case, in configuration order.
    [[nodiscard]] const QStringList &webHosts() const { return m_webHosts; }

private:
    QStringList m_webHosts;
};

} // namespace lirva::app::base::single_instance
