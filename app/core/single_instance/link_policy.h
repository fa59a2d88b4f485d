#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace lirva::app::core::single_instance {

// What a link from outside the process (command line, another instance)
// must look like before anything acts on it.
class LinkPolicy {
public:
    static constexpr qsizetype kMaxLinkBytes = 2048;
    static constexpr qsizetype kMaxMessageBytes = 8192;
    static constexpr int kMaxLinksPerMessage = 16;

    // The application's scheme and https (the product's web links).
    LinkPolicy();
    explicit LinkPolicy(QStringList schemes) : m_schemes(std::move(schemes)) {}

    // The link, when `text` is a bounded, well-formed absolute URL of an
    // allowed scheme without user information; else nothing, with `reason`.
    [[nodiscard]] std::optional<QUrl> accept(const QString &text, QString *reason = nullptr) const;
    // The arguments (program name excluded) that are acceptable links.
    [[nodiscard]] QList<QUrl> linksFromArguments(const QStringList &arguments) const;

    [[nodiscard]] const QStringList &schemes() const { return m_schemes; }

private:
    QStringList m_schemes;
};

} // namespace lirva::app::core::single_instance
