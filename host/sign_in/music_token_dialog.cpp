/*
 * Builds and runs the dialog in which the user pastes a token and picks a storefront. The
 * constructor assembles the sections from top to bottom, then applies the colours and sets the
 * Connect button's state. Connecting checks the token, writes the storefront to the settings file
 * and stores the token in the vault on a pool thread, with the controls locked meanwhile. The
 * dialog ends as granted, denied or cancelled; that outcome is recorded before it closes, because
 * listeners to the finished signal read it.
 */
#include "host/sign_in/music_token_dialog.h"

#include "host/platform/music_web_api.h"
#include "host/secure_storage/secret_items.h"
#include "host/sign_in/token_dialog_style.h"
#include "utils/spawn.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCollator>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <initializer_list>

// The resources of a static library are registered by hand, once.
static void hostSignInInitResources() {
    // The macro declares a function, so it has to be used outside any namespace; this helper
    // therefore stands above them.
    Q_INIT_RESOURCE(host_sign_in);
}

namespace lirva::host::sign_in {

namespace {

using Metrics = TokenDialogMetrics;
using Outcome = platform::MusicCredentialPrompt::Outcome;

// A section of the dialog's column (a field with its label, the buttons' row):
// its items a label gap apart, placed after what the column holds so far.
template <typename Box>
Box *tokenDialogSection(QLayout *column) {
    auto *section = new Box;
    section->setSpacing(Metrics::kLabelGap);
    // The cast is unchecked: the column passed in must be the QVBoxLayout the constructor makes.
    // Adding the section also gives the column ownership of it.
    static_cast<QVBoxLayout *>(column)->addLayout(section);
    return section;
}

// A token may be up to 8 KiB long; the field takes one character more, so
// that a longer paste is refused with its reason rather than cut short.
constexpr int kTokenFieldMaxLength = 8 * 1024 + 1;

// The storefront list with the app's chevron at its trailing edge, in the
// dialog's text colour.
class TokenDialogCombo final : public QComboBox {
public:
    // The colour is fixed at construction; a change of look needs a new combo box.
    TokenDialogCombo(QColor arrow, QWidget *parent) : QComboBox(parent), arrow_(std::move(arrow)) {}

protected:
    // The base class paints the box first and the chevron goes on top. The style sheet in
    // applyTheme() removes the built-in arrow, so the two do not overlap.
    void paintEvent(QPaintEvent *event) override {
        QComboBox::paintEvent(event);
        // A function-local static runs its initialiser once, on the first paint, before the SVG is
        // looked up in the resources.
        static const bool registered = [] {
            hostSignInInitResources();
            return true;
        }();
        Q_UNUSED(registered);
        const qreal ratio = devicePixelRatioF();
        const int edge = Metrics::kChevron;
        // The image is sized in device pixels but drawn in logical ones, which keeps it sharp on
        // dense screens: at ratio 2, an edge of 16 gives an image of 32 by 32 pixels that still
        // covers 16 by 16.
        QImage glyph(QSize(edge, edge) * ratio, QImage::Format_ARGB32_Premultiplied);
        glyph.setDevicePixelRatio(ratio);
        glyph.fill(Qt::transparent);
        {
            // This painter lives in its own block so that it has finished with the image before
            // the image is drawn on the widget.
            QPainter tint(&glyph);
            QSvgRenderer(QStringLiteral(":/lirva/host/chevron_down.svg"))
                .render(&tint, QRectF(0, 0, edge, edge));
            // SourceIn keeps the alpha already in the image and replaces its colour, so the fill
            // recolours the chevron's shape and leaves the background transparent.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(QRectF(0, 0, edge, edge), arrow_);
        }
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The trailing edge is on the left in a right-to-left layout. For a width of 300, an inset
        // of 12 and an edge of 16, x is 272 left to right and 12 right to left.
        const int x = rtl ? Metrics::kChevronInset : width() - Metrics::kChevronInset - edge;
        p.drawImage(QPointF(x, (height() - edge) / 2.0), glyph);
    }

private:
    QColor arrow_;
};

// Includes the alpha, as #AARRGGBB, so translucent palette colours survive in the style sheet.
QString tokenDialogCss(const QColor &color) {
    return color.name(QColor::HexArgb);
}

// The README section that says where a user token comes from.
constexpr auto kTokenHelpSection = "The music-service user token";
// The heading above in lower case with hyphens for spaces. The two must change together, and with
// the README's heading, or the link opens the page without reaching the section.
constexpr auto kTokenHelpAnchor = "the-music-service-user-token";

// The README beside the program: the package's copy, or the checkout's where
// the program runs from its build tree (<checkout>/build/<preset>/bin).
QUrl tokenHelpReadme() {
    // Paths are resolved from the program's directory, not the working directory: a program in
    // /usr/bin looks for /usr/share/doc/lirva/README.md first. When neither file exists the
    // returned URL is invalid, and setupHelp() then shows plain text.
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString &relative :
         {QStringLiteral("../share/doc/lirva/README.md"), QStringLiteral("../../../README.md")}) {
        const QFileInfo file(bin.filePath(relative));
        if (file.isFile()) {
            QUrl url = QUrl::fromLocalFile(file.canonicalFilePath());
            url.setFragment(QString::fromLatin1(kTokenHelpAnchor));
            return url;
        }
    }
    return {};
}

// The object name is what the selectors in applyTheme() match, so renaming a label here also means
// changing the style sheet.
QLabel *tokenDialogLabel(const QString &text, const QString &name, int size, QFont::Weight weight,
                         QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(tokenDialogFont(size, weight));
    return label;
}

} // namespace

std::vector<StorefrontChoice> storefrontChoices() {
    std::vector<StorefrontChoice> choices;
    // Starts one past AnyTerritory, which stands for no particular country.
    for (int value = QLocale::AnyTerritory + 1; value <= QLocale::LastTerritory; ++value) {
        const auto territory = static_cast<QLocale::Territory>(value);
        const QString code = QLocale::territoryToCode(territory);
        if (!platform::isStorefrontCode(code)) {
            continue;
        }
        // The code is stored in lower case; setupStorefront() relies on that when it looks for the
        // preselected one.
        choices.push_back(StorefrontChoice{code.toLower(), QLocale::territoryToString(territory)});
    }
    // Braces: with parentheses clang reads this line as a function declaration.
    const QCollator collator{QLocale(QLocale::English)};
    // Compared by English collation rules rather than raw character values, so that a name
    // starting with an accented letter sorts near its base letter instead of after Z.
    std::sort(choices.begin(), choices.end(),
              [&collator](const StorefrontChoice &a, const StorefrontChoice &b) {
                  return collator.compare(a.name, b.name) < 0;
              });
    // Old names of the same country share its code: the first one stays.
    const auto end = std::unique(
        choices.begin(), choices.end(),
        [](const StorefrontChoice &a, const StorefrontChoice &b) { return a.code == b.code; });
    choices.erase(end, choices.end());
    return choices;
}

MusicTokenDialog::MusicTokenDialog(MusicTokenDialogOptions options,
                                   platform::MusicUserSettingsFile settings,
                                   std::shared_ptr<platform::MusicTokenVault> vault,
                                   QWidget *parent)
    : QDialog(parent)
    , m_options(std::move(options))
    , m_settings(std::move(settings))
    , m_vault(std::move(vault)) {
    setObjectName(QStringLiteral("token_dialog"));
    setWindowTitle(m_options.texts.windowTitle);
    setModal(true);
    setMinimumWidth(Metrics::kMinimumWidth);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(Metrics::kOuterMargin, Metrics::kOuterMargin, Metrics::kOuterMargin,
                              Metrics::kOuterMargin);
    auto *columnWidget = new QWidget(this);
    columnWidget->setObjectName(QStringLiteral("token_dialog_column"));
    columnWidget->setMaximumWidth(Metrics::kContentMaxWidth);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Metrics::kGap);
    outer->addStretch(1);
    // With stretches of 1, 100 and 1 the column takes nearly all the width until it reaches its
    // maximum; beyond that the spare width is shared by both sides and the column stays centred.
    outer->addWidget(columnWidget, 100);
    outer->addStretch(1);

    setupHeader(column);
    setupToken(column);
    setupStorefront(column);
    setupButtons(column);
    applyTheme();
    // Needs the token field, the storefront list and the Connect button, so it can run only after
    // all the setup steps.
    updateConnectEnabled();
    m_token->setFocus();
    // Comes last so that the size hint counts every section and the style sheet's padding.
    resize(Metrics::kContentMaxWidth + 2 * Metrics::kOuterMargin, sizeHint().height());
}

MusicTokenDialog::~MusicTokenDialog() = default;

void MusicTokenDialog::setupHeader(QLayout *column) {
    const TokenDialogTexts &texts = m_options.texts;
    auto *title = tokenDialogLabel(texts.title, QStringLiteral("token_dialog_title"),
                                   Metrics::kTitleSize, QFont::DemiBold, this);
    title->setAccessibleName(texts.title);
    column->addWidget(title);
    // Whether the token will be remembered is told either way: as an extra sentence here, or as a
    // separate notice further down when it will not be.
    const QString body =
        m_options.remembers ? texts.body + QLatin1Char(' ') + texts.remembered : texts.body;
    column->addWidget(tokenDialogLabel(body, QStringLiteral("token_dialog_body"),
                                       Metrics::kBodySize, QFont::Normal, this));
    setupHelp(column);
    if (m_options.renewal) {
        auto *notice = tokenDialogLabel(texts.renewal, QStringLiteral("token_dialog_renewal"),
                                        Metrics::kBodySize, QFont::Medium, this);
        column->addWidget(notice);
    }
    if (!m_options.remembers) {
        auto *notice =
            tokenDialogLabel(texts.notRemembered, QStringLiteral("token_dialog_not_remembered"),
                             Metrics::kBodySize, QFont::Medium, this);
        column->addWidget(notice);
    }
}

void MusicTokenDialog::setupHelp(QLayout *column) {
    const QString section =
        QStringLiteral("“") + QString::fromLatin1(kTokenHelpSection) + QStringLiteral("”");
    // The wording without markup. It is shown when no README is found and stays the accessible
    // name in both cases, so a screen reader does not get the HTML.
    const QString plain = m_options.texts.tokenHelp.arg(section);
    auto *help = tokenDialogLabel(plain, QStringLiteral("token_dialog_help"), Metrics::kBodySize,
                                  QFont::Normal, this);
    help->setAccessibleName(plain);
    const QUrl readme = tokenHelpReadme();
    if (readme.isValid()) {
        const TokenDialogPalette p = TokenDialogPalette::of(m_options.dark);
        // The three values go in with one call because an encoded URL may hold sequences such as
        // %20. Chained calls would take those for placeholders and damage the address.
        const QString link = QStringLiteral("<a href=\"%1\" style=\"color: %2;\">%3</a>")
                                 .arg(readme.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                      p.text.name(QColor::HexRgb), section.toHtmlEscaped());
        help->setTextFormat(Qt::RichText);
        // The text is escaped before the link is inserted; the other way round, the link's own
        // tags would be escaped and shown as text.
        help->setText(m_options.texts.tokenHelp.toHtmlEscaped().arg(link));
        help->setTextInteractionFlags(Qt::TextBrowserInteraction);
        help->setOpenExternalLinks(true);
    }
    column->addWidget(help);
}

void MusicTokenDialog::setupToken(QLayout *column) {
    const TokenDialogTexts &texts = m_options.texts;
    auto *section = tokenDialogSection<QVBoxLayout>(column);
    auto *label = tokenDialogLabel(texts.tokenLabel, QStringLiteral("token_dialog_token_label"),
                                   Metrics::kLabelSize, QFont::DemiBold, this);
    m_token = new QLineEdit(this);
    m_token->setObjectName(QStringLiteral("token_dialog_token"));
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(texts.tokenPlaceholder);
    m_token->setAccessibleName(texts.tokenLabel);
    m_token->setFont(tokenDialogFont(Metrics::kBodySize));
    m_token->setMinimumHeight(Metrics::kFieldHeight);
    // A pasted token is one line; nothing it holds is ever written out.
    m_token->setMaxLength(kTokenFieldMaxLength);
    label->setBuddy(m_token);
    // Any edit hides the last error, since it spoke of the earlier text. The handler uses m_error
    // and m_connect, which are created later, so the field's text must not be changed before setup
    // is complete.
    connect(m_token, &QLineEdit::textChanged, this, [this]() {
        m_error->hide();
        updateConnectEnabled();
    });
    connect(m_token, &QLineEdit::returnPressed, this, [this]() {
        // The Return key does not go through the button, so the button's enabled state has to be
        // checked here as well.
        if (m_connect->isEnabled()) {
            utils::spawn(connectAccountAsync());
        }
    });
    m_showToken = new QCheckBox(texts.showToken, this);
    m_showToken->setObjectName(QStringLiteral("token_dialog_show"));
    m_showToken->setFont(tokenDialogFont(Metrics::kLabelSize));
    connect(m_showToken, &QCheckBox::toggled, this, [this](bool shown) {
        m_token->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    // Created empty and hidden; showError() fills and reveals it.
    m_error = tokenDialogLabel(QString(), QStringLiteral("token_dialog_error"), Metrics::kLabelSize,
                               QFont::Medium, this);
    m_error->setAccessibleDescription(QString());
    m_error->hide();
    section->addWidget(label);
    section->addWidget(m_token);
    section->addWidget(m_showToken);
    section->addWidget(m_error);
}

void MusicTokenDialog::setupStorefront(QLayout *column) {
    const TokenDialogTexts &texts = m_options.texts;
    auto *section = tokenDialogSection<QVBoxLayout>(column);
    auto *label =
        tokenDialogLabel(texts.storefrontLabel, QStringLiteral("token_dialog_storefront_label"),
                         Metrics::kLabelSize, QFont::DemiBold, this);
    m_storefront = new TokenDialogCombo(TokenDialogPalette::of(m_options.dark).secondaryText, this);
    m_storefront->setObjectName(QStringLiteral("token_dialog_storefront"));
    m_storefront->setAccessibleName(texts.storefrontLabel);
    m_storefront->setFont(tokenDialogFont(Metrics::kBodySize));
    m_storefront->setMinimumHeight(Metrics::kFieldHeight);
    // Lowered to match the codes in the list: "DE" selects the entry shown as "Germany (DE)",
    // whose stored data is "de".
    const QString wanted = m_options.storefront.toLower();
    for (const StorefrontChoice &choice : storefrontChoices()) {
        m_storefront->addItem(choice.name + QStringLiteral(" (") + choice.code.toUpper() +
                                  QLatin1Char(')'),
                              choice.code);
        // The matching item has just been appended, so its index is the count minus one. With no
        // match, the combo box keeps its first item selected.
        if (choice.code == wanted) {
            m_storefront->setCurrentIndex(m_storefront->count() - 1);
        }
    }
    label->setBuddy(m_storefront);
    section->addWidget(label);
    section->addWidget(m_storefront);
}

void MusicTokenDialog::setupButtons(QLayout *column) {
    const TokenDialogTexts &texts = m_options.texts;
    static_cast<QVBoxLayout *>(column)->addSpacing(Metrics::kLabelGap);
    auto *row = tokenDialogSection<QHBoxLayout>(column);
    const auto button = [this](const QString &text, const QString &name) {
        auto *made = new QPushButton(text, this);
        made->setObjectName(name);
        made->setFont(tokenDialogFont(Metrics::kBodySize, QFont::DemiBold));
        made->setMinimumHeight(Metrics::kButtonHeight);
        // Without this, a focused Deny or Cancel button would become the default for Enter.
        // Connect keeps that role through setDefault() below.
        made->setAutoDefault(false);
        made->setCursor(Qt::PointingHandCursor);
        return made;
    };
    m_deny = button(texts.deny, QStringLiteral("token_dialog_deny"));
    m_cancel = button(texts.cancel, QStringLiteral("token_dialog_cancel"));
    QPushButton *denyButton = m_deny;
    QPushButton *cancelButton = m_cancel;
    m_connect = button(texts.connect, QStringLiteral("token_dialog_connect"));
    m_connect->setDefault(true);
    connect(denyButton, &QPushButton::clicked, this, [this]() { deny(); });
    // Goes through the overridden reject(), as the Escape key does, so a cancellation is recorded
    // and a running write is respected.
    connect(cancelButton, &QPushButton::clicked, this, [this]() { reject(); });
    connect(m_connect, &QPushButton::clicked, this,
            [this]() { utils::spawn(connectAccountAsync()); });
    row->addWidget(denyButton);
    // The stretch keeps Deny at the leading edge, away from Cancel and Connect at the trailing
    // one.
    row->addStretch(1);
    row->addWidget(cancelButton);
    row->addWidget(m_connect);
}

void MusicTokenDialog::applyTheme() {
    const TokenDialogPalette p = TokenDialogPalette::of(m_options.dark);
    const QString radius = QString::number(Metrics::kRadius);
    // Placeholders are filled in two calls of nine and seven values. Each call fills the lowest
    // numbers still left: the first covers %1 to %9, from the window colour to the field border,
    // and the second %10 to %16, from the accent fill to the tonal text. A new colour needs the
    // next number and a place at the end of the second call.
    const QString css =
        QStringLiteral("QDialog#token_dialog { background: %1; }"
                       "QLabel { color: %2; }"
                       "QLabel#token_dialog_body, QLabel#token_dialog_help { color: %3; }"
                       "QLabel#token_dialog_error { color: %4; }"
                       "QLabel#token_dialog_renewal, QLabel#token_dialog_not_remembered"
                       " { background: %5; color: %6; border-radius: %7px; padding: 12px; }"
                       "QLineEdit, QComboBox { background: %8; color: %2; border: 1px solid %9;"
                       " border-radius: %7px; padding: 0 12px; selection-background-color: %10;"
                       " selection-color: %11; }"
                       "QLineEdit:focus, QComboBox:focus { border: 2px solid %12; }"
                       "QComboBox::drop-down { border: none; width: 32px; }"
                       "QComboBox::down-arrow { image: none; }"
                       "QComboBox QAbstractItemView { background: %8; color: %2;"
                       " selection-background-color: %10; selection-color: %11; }"
                       "QCheckBox { color: %3; }"
                       "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 5px;"
                       " border: 1px solid %9; background: %8; }"
                       "QCheckBox::indicator:checked { border: 4px solid %10; background: %11; }"
                       "QPushButton { border: none; border-radius: %7px; padding: 0 20px; }"
                       "QPushButton:focus { border: 2px solid %12; }"
                       "QPushButton#token_dialog_connect { background: %10; color: %11; }"
                       "QPushButton#token_dialog_connect:disabled { background: %13; color: %14; }"
                       "QPushButton#token_dialog_cancel, QPushButton#token_dialog_deny"
                       " { background: %15; color: %16; }")
            .arg(tokenDialogCss(p.window), tokenDialogCss(p.text), tokenDialogCss(p.secondaryText),
                 tokenDialogCss(p.error), tokenDialogCss(p.noticeFill),
                 tokenDialogCss(p.noticeText), radius, tokenDialogCss(p.field),
                 tokenDialogCss(p.fieldBorder))
            .arg(tokenDialogCss(p.accentFill), tokenDialogCss(p.onAccent), tokenDialogCss(p.focus),
                 tokenDialogCss(p.disabledFill), tokenDialogCss(p.disabledText),
                 tokenDialogCss(p.tonalFill), tokenDialogCss(p.onTonal));
    setStyleSheet(css);
}

void MusicTokenDialog::showError(const QString &text) {
    m_error->setText(text);
    // The accessible name is set along with the text, so assistive tools get the current message
    // too.
    m_error->setAccessibleName(text);
    m_error->show();
}

void MusicTokenDialog::updateConnectEnabled() {
    // A token of spaces alone counts as empty, matching the trimming in connectAccountAsync(). An
    // empty storefront list also keeps the button off, as there would be no code to save.
    m_connect->setEnabled(!m_token->text().trimmed().isEmpty() && m_storefront->count() > 0);
}

// Returns true only when the vault kept the token. On a refusal the dialog stays open with the
// reason shown, so the user can correct the input and try again.
QCoro::Task<bool> MusicTokenDialog::connectAccountAsync() {
    // A second start while the vault is still working on the first token ends here and writes
    // nothing.
    if (m_waiting) {
        co_return false;
    }
    const QString token = m_token->text().trimmed();
    // Checked before anything is written, so a refused token leaves the settings file and the
    // vault unchanged.
    if (!platform::isHeaderSafeToken(token)) {
        showError(m_options.texts.invalidToken);
        co_return false;
    }
    // The storefront is no secret: it goes to the settings file, which
    // keeps no token any more.
    platform::MusicUserSettings settings;
    // This is the item's data, the lower-case code, not the country name on display. It is written
    // before the token, so it stays saved even if the vault then fails.
    settings.storefront = m_storefront->currentData().toString();
    if (!m_settings.write(settings)) {
        showError(m_options.texts.saveFailed);
        co_return false;
    }
    // Locks the controls before the coroutine suspends; from here until the answer arrives, the
    // dialog ignores attempts to close it.
    setWaiting(true);
    // The owner may delete the dialog while the vault is working. After the await, this pointer
    // has to be checked before any member is touched.
    const QPointer<MusicTokenDialog> self(this);
    // Made before the await: a lambda's captures inside the awaited
    // expression are destroyed twice by this compiler.
    QFuture<bool> writing = QtConcurrent::run(&MusicTokenDialog::keepToken, m_vault, token);
    const bool kept = co_await std::move(writing);
    if (!self) {
        co_return kept;
    }
    // Unlocks before the result is examined, so after a failure the user finds working controls
    // and the token still in the field.
    setWaiting(false);
    if (!kept) {
        showError(m_options.texts.keepFailed);
        co_return false;
    }
    // Has to be set before accept(), which emits finished while it runs; a listener would
    // otherwise read the old outcome.
    m_outcome = Outcome::granted;
    m_token->clear();
    accept();
    co_return true;
}

// Static and given its own copies of the vault pointer and the token, so the pool thread does not
// depend on the dialog still existing. A SecretItemsError becomes false; other exceptions are not
// handled here.
bool MusicTokenDialog::keepToken(const std::shared_ptr<platform::MusicTokenVault> &vault,
                                 const QString &token) {
    try {
        (void)vault->write(token);
        return true;
    } catch (const secure_storage::SecretItemsError &) {
        return false;
    }
}

void MusicTokenDialog::setWaiting(bool waiting) {
    m_waiting = waiting;
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_token, m_showToken, m_storefront, m_deny, m_cancel}) {
        control->setEnabled(!waiting);
    }
    // Connect is not in the list above because unlocking must not simply enable it:
    // updateConnectEnabled() decides again from the current field contents.
    if (waiting) {
        m_connect->setEnabled(false);
        setCursor(Qt::BusyCursor);
    } else {
        updateConnectEnabled();
        unsetCursor();
    }
}

void MusicTokenDialog::deny() {
    if (m_waiting) {
        return;
    }
    m_outcome = Outcome::denied;
    m_token->clear();
    // Calls the base class directly, because the overridden reject() is the path for cancelling.
    QDialog::reject();
}

// Qt also calls this for the Escape key and the window's close button. Returning early leaves the
// dialog visible, and Qt then ignores the close request.
void MusicTokenDialog::reject() {
    // The store is deciding on the token the user gave: the dialog ends with
    // its answer, not before.
    if (m_waiting) {
        return;
    }
    // A denial already recorded by deny() is not turned into a cancellation.
    if (m_outcome != Outcome::denied) {
        m_outcome = Outcome::cancelled;
    }
    // Empties the field, so the token does not linger in a dialog that has been dismissed.
    m_token->clear();
    QDialog::reject();
}

// Lists the codes in the order shown, read from the items' data rather than their visible text.
QStringList MusicTokenDialog::storefrontCodes() const {
    QStringList codes;
    for (int index = 0; index < m_storefront->count(); ++index) {
        codes << m_storefront->itemData(index).toString();
    }
    return codes;
}

} // namespace lirva::host::sign_in
