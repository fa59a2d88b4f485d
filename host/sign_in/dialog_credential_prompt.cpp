/*
 * Turns requests for music credentials into one dialog on screen and shares its answer among
 * everyone who asked. askAsync() opens a dialog through show() when none is pending, then waits on
 * a shared completion. The dialog's finished signal leads to finish(), which completes it; the
 * destructor does so with a cancellation. The free functions at the end read defaults from the
 * desktop's palette and locale.
 */
#include "host/sign_in/dialog_credential_prompt.h"

#include "utils/scheduler.h"

#include <QtCore/QLocale>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace lirva::host::sign_in {

DialogCredentialPrompt::DialogCredentialPrompt(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)) {}

DialogCredentialPrompt::~DialogCredentialPrompt() {
    // Disconnected before deletion, so that closing the dialog cannot call finish() on a
    // half-destroyed object.
    if (m_dialog) {
        m_dialog->disconnect(this);
        delete m_dialog.data();
    }
    if (m_pending) {
        m_pending->complete(Outcome::cancelled);
    }
}

QCoro::Task<platform::MusicCredentialPrompt::Outcome>
DialogCredentialPrompt::askAsync(Request request) {
    // While a dialog is pending, a further request joins the wait and its own renewal flag has no
    // effect.
    if (!m_pending) {
        const qint64 now = m_options.scheduler->monotonicMs();
        // Taken out on reading, so one cancellation answers one request at most. Cancelled at
        // 10,000 ms, a request at 12,000 is answered at once, and another at 13,000 opens a
        // dialog.
        const std::optional<qint64> cancelledAt = std::exchange(m_cancelledAt, std::nullopt);
        if (cancelledAt && now - *cancelledAt <= kRepeatCancelMs) {
            // The next polling cycle of the sign-in the user just cancelled.
            co_return Outcome::cancelled;
        }
        show(request);
    }
    // A copy: the prompt may be gone when the answer comes.
    const utils::SharedCompletion<Outcome> pending = *m_pending;
    const Outcome outcome = co_await pending.waitAsync();
    co_return outcome;
}

void DialogCredentialPrompt::show(Request request) {
    // Must come first: askAsync() dereferences it as soon as show() returns. The look, language,
    // storefront and parent callbacks may be empty and have fallbacks; the vault and scheduler are
    // used unchecked and must be set.
    m_pending.emplace();
    MusicTokenDialogOptions options;
    const QString language = m_options.language ? m_options.language() : QStringLiteral("en");
    options.texts = TokenDialogTexts::forLanguage(language);
    options.dark = m_options.dark && m_options.dark();
    options.renewal = request.renewal;
    options.storefront = m_options.storefront ? m_options.storefront() : QString();
    QWidget *parent = m_options.parent ? m_options.parent() : nullptr;
    options.remembers = m_options.vault->remembers();
    auto *dialog = new MusicTokenDialog(std::move(options),
                                        platform::MusicUserSettingsFile(m_options.settingsPath),
                                        m_options.vault, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (language.startsWith(QLatin1String("ar")) || language.startsWith(QLatin1String("he"))) {
        dialog->setLayoutDirection(Qt::RightToLeft);
    }
    connect(dialog, &QDialog::finished, this, [this, dialog]() { finish(dialog->outcome()); });
    m_dialog = dialog;
    ++m_shown;
    // The number ties the timer to this dialog. The first dialog takes 1, finish() moves the
    // counter to 2 and a second dialog takes 3, so the first timer, still holding 1, leaves the
    // second dialog alone.
    const quint64 shown = ++m_unanswered;
    m_options.scheduler->schedule(kUnansweredMs, this, [this, shown]() {
        if (m_unanswered == shown && m_dialog) {
            m_dialog->reject();
        }
    });
    // Returns at once without a nested event loop, so askAsync() can go on to wait.
    dialog->open();
}

void DialogCredentialPrompt::finish(Outcome outcome) {
    ++m_unanswered;
    m_dialog = nullptr;
    if (outcome == Outcome::cancelled) {
        m_cancelledAt = m_options.scheduler->monotonicMs();
    }
    if (m_pending) {
        utils::SharedCompletion<Outcome> pending = *m_pending;
        // Emptied before completing, so that a waiter asking again from within complete() starts a
        // new request instead of joining the finished one.
        m_pending.reset();
        pending.complete(outcome);
    }
}

bool desktopPrefersDark() {
    // Lightness runs from 0 to 255, so the middle divides dark from light: a window of #202020 has
    // 32 and counts as dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QString desktopLanguage() {
    // Keeps what precedes the first underscore: "pt_BR" gives "pt".
    return QLocale().name().section(QLatin1Char('_'), 0, 0);
}

QString desktopStorefront() {
    // Regions with a numeric code fall back too: Latin America is "419", three characters long,
    // and gives "us".
    const QString code = QLocale::territoryToCode(QLocale().territory()).toLower();
    // A desktop without a country (the C locale) starts at the largest
    // storefront; the user picks theirs.
    return code.size() == 2 ? code : QStringLiteral("us");
}

} // namespace lirva::host::sign_in
