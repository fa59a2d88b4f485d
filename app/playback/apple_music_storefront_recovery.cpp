/*
 * Recognises one particular playback failure and builds the data and the link for switching the
 * store region back. fromError digs the platform error out of its wrappers, checks its details
 * field by field, and looks up the account's numeric store id. The first check that fails ends it
 * without a diagnosis. restoreStoreUri then works from the fields of the diagnosis alone, so they
 * must be filled in first. Nothing is kept between calls except the constant id table.
 */
#include "app/playback/apple_music_storefront_recovery.h"

#include "toolkit/method_call.h"

#include <QtCore/QHash>
#include <QtCore/QUrlQuery>

namespace lirva::app::playback {

namespace {

// Errors are wrapped at most this deep before the native one is reached.
constexpr int kStorefrontNestingLimit = 4;

// Unwraps the error by rethrowing it level by level. The result points into the exception object,
// so the caller must keep `holder` for as long as it uses the pointer.
const toolkit::PlatformException *storefrontPlatformError(const std::exception_ptr &error,
                                                          std::exception_ptr &holder) {
    std::exception_ptr current = error;
    // Depth 0 is the error itself, so five levels are looked at: a platform error inside four
    // wrappers is found, one inside five is not. A wrapper with nothing nested makes `current`
    // null and ends the loop.
    for (int depth = 0; current && depth <= kStorefrontNestingLimit; ++depth) {
        try {
            std::rethrow_exception(current);
        } catch (const toolkit::PlatformException &platform) {
            holder = current;
            return &platform;
        } catch (const std::nested_exception &nested) {
            current = nested.nested_ptr();
        } catch (...) {
            return nullptr;
        }
    }
    return nullptr;
}

// Gives whole numbers as text, so a code sent as 6 or as "6" compares the same. An absent key and
// a value of another type, such as a boolean or a fraction, both give an empty string.
QString storefrontText(const toolkit::Value &details, const char *key) {
    const auto it = details.find(key);
    if (it == details.end()) {
        return {};
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    if (it->is_number_integer()) {
        return QString::number(it->get<qint64>());
    }
    return {};
}

bool storefrontAllDigits(const QString &text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        // Compares with the ASCII digits only; QChar::isDigit would also accept the digits of
        // other scripts.
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> AppleMusicStorefrontRecovery::storeIdOf(const QString &code) {
    // The music store's numeric ids of the countries it sells in most.
    static const QHash<QString, QString> ids = {
        {QStringLiteral("us"), QStringLiteral("143441")},
        {QStringLiteral("fr"), QStringLiteral("143442")},
        {QStringLiteral("de"), QStringLiteral("143443")},
        {QStringLiteral("gb"), QStringLiteral("143444")},
        {QStringLiteral("at"), QStringLiteral("143445")},
        {QStringLiteral("be"), QStringLiteral("143446")},
        {QStringLiteral("fi"), QStringLiteral("143447")},
        {QStringLiteral("gr"), QStringLiteral("143448")},
        {QStringLiteral("ie"), QStringLiteral("143449")},
        {QStringLiteral("it"), QStringLiteral("143450")},
        {QStringLiteral("lu"), QStringLiteral("143451")},
        {QStringLiteral("nl"), QStringLiteral("143452")},
        {QStringLiteral("pt"), QStringLiteral("143453")},
        {QStringLiteral("es"), QStringLiteral("143454")},
        {QStringLiteral("ca"), QStringLiteral("143455")},
        {QStringLiteral("se"), QStringLiteral("143456")},
        {QStringLiteral("no"), QStringLiteral("143457")},
        {QStringLiteral("dk"), QStringLiteral("143458")},
        {QStringLiteral("ch"), QStringLiteral("143459")},
        {QStringLiteral("au"), QStringLiteral("143460")},
        {QStringLiteral("nz"), QStringLiteral("143461")},
        {QStringLiteral("jp"), QStringLiteral("143462")},
        {QStringLiteral("hk"), QStringLiteral("143463")},
        {QStringLiteral("sg"), QStringLiteral("143464")},
        {QStringLiteral("cn"), QStringLiteral("143465")},
        {QStringLiteral("kr"), QStringLiteral("143466")},
        {QStringLiteral("in"), QStringLiteral("143467")},
        {QStringLiteral("mx"), QStringLiteral("143468")},
        {QStringLiteral("ru"), QStringLiteral("143469")},
        {QStringLiteral("tw"), QStringLiteral("143470")},
        {QStringLiteral("br"), QStringLiteral("143503")},
        {QStringLiteral("pl"), QStringLiteral("143478")},
        {QStringLiteral("tr"), QStringLiteral("143480")},
        {QStringLiteral("ua"), QStringLiteral("143492")},
        {QStringLiteral("za"), QStringLiteral("143472")},
        {QStringLiteral("ar"), QStringLiteral("143505")},
        {QStringLiteral("il"), QStringLiteral("143491")},
        {QStringLiteral("ae"), QStringLiteral("143481")},
        {QStringLiteral("cz"), QStringLiteral("143489")},
        {QStringLiteral("hu"), QStringLiteral("143482")},
        {QStringLiteral("kz"), QStringLiteral("143517")},
    };
    // The keys are lower case, so the code is brought to that form first: " US " finds the entry
    // for "us". A key added in capitals would never be found.
    const auto it = ids.constFind(code.trimmed().toLower());
    if (it == ids.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<AppleMusicStorefrontRecovery>
AppleMusicStorefrontRecovery::fromError(const std::exception_ptr &error,
                                        const std::optional<StorefrontIdentity> &account) {
    if (!error || !account) {
        return std::nullopt;
    }
    // Declared in this scope so that it lasts as long as `platform` and `details`, which refer
    // into the exception.
    std::exception_ptr holder;
    const toolkit::PlatformException *platform = storefrontPlatformError(error, holder);
    if (platform == nullptr || platform->code() != QLatin1String("queue_prepare_failed")) {
        return std::nullopt;
    }
    const toolkit::Value &details = platform->error().details;
    if (!details.is_object()) {
        return std::nullopt;
    }
    const auto catalogPlayback = details.find("catalogPlayback");
    const QString authorization = storefrontText(details, "authorization");
    // All of these must hold together. The end and type tests on catalogPlayback stand before get,
    // since the iterator must not be read at the end and get<bool> throws for another type; a text
    // "true" is therefore refused. The authorisation is accepted with or without its leading dot.
    if (storefrontText(details, "domain") != QLatin1String("MPMusicPlayerControllerErrorDomain") ||
        storefrontText(details, "code") != QLatin1String("6") ||
        storefrontText(details, "stage") != QLatin1String("prepare") ||
        catalogPlayback == details.end() || !catalogPlayback->is_boolean() ||
        !catalogPlayback->get<bool>() ||
        (authorization != QLatin1String(".authorized") &&
         authorization != QLatin1String("authorized"))) {
        return std::nullopt;
    }
    const QString code = account->code.trimmed().toLower();
    // Without a numeric id there is nothing to compare with or to put in the link, so an unknown
    // storefront gives no diagnosis even for a matching error.
    const auto storeId = storeIdOf(code);
    if (!storeId) {
        return std::nullopt;
    }
    AppleMusicStorefrontRecovery diagnosis;
    diagnosis.code = code;
    const QString name = account->name.trimmed();
    // A name of blanks counts as empty: with the code "fr" the display name is then "FR".
    diagnosis.displayName = name.isEmpty() ? code.toUpper() : name;
    diagnosis.storeId = *storeId;
    const QString reported = storefrontText(details, "appStorefrontIdentifier");
    // For the account "us" the id is 143441: a reported 143442 is a mismatch, a reported 143441 is
    // not. A missing or non-numeric report also gives false, so false does not prove that the
    // regions agree. The diagnosis is returned in either case.
    diagnosis.mismatch = storefrontAllDigits(reported) && reported != *storeId;
    return diagnosis;
}

// The numeric id and the code must belong to the same country, as fromError ensures. For "fr" the
// query carries dsf=143442 and cc=fr, and the app page in the last item has "fr" in its path.
QUrl AppleMusicStorefrontRecovery::restoreStoreUri() const {
    QUrl url(
        QStringLiteral("itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/resetAndRedirect"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("dsf"), storeId);
    query.addQueryItem(QStringLiteral("cc"), code);
    query.addQueryItem(QStringLiteral("url"),
                       QStringLiteral("https://apps.apple.com/%1/app/lirva").arg(code));
    url.setQuery(query);
    return url;
}

} // namespace lirva::app::playback
