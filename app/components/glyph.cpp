/*
 * Ties each glyph value to a name, and through that name to an SVG path in the compiled resources.
 * One table feeds everything: the name lookup scans it, the path is built from the name, and the
 * full list is copied from its rows. The resources are registered the first time a path is
 * requested, so callers should get paths from here instead of writing them out.
 */
#include "app/components/glyph.h"

#include <QtCore/QDir>

// The resources of a static library are registered by hand, once.
static void lirvaInitGlyphResources() {
    // The macro declares an external function and so cannot be used inside a namespace, which is
    // why this wrapper stands outside.
    Q_INIT_RESOURCE(lirva_glyphs);
}

namespace lirva::app::components {

namespace {

struct GlyphRow {
    Glyph glyph;
    const char *name;
};

// A new enumerator needs a row here. The compiler does not notice a missing one, and that glyph
// would then have an empty name and be absent from allGlyphs(). The names are part of the resource
// paths, so changing one also requires a file of the new name. Row order is the order in which
// allGlyphs() returns them.
constexpr GlyphRow glyphRows[] = {
    {Glyph::clear, "clear"},
    {Glyph::back, "back"},
    {Glyph::forward, "forward"},
    {Glyph::home, "home"},
    {Glyph::rotate, "rotate"},
    {Glyph::info, "info"},
    {Glyph::filter, "filter"},
    {Glyph::search, "search"},
    {Glyph::searchOff, "searchOff"},
    {Glyph::link, "link"},
    {Glyph::group, "group"},
    {Glyph::wifiOff, "wifiOff"},
    {Glyph::error, "error"},
    {Glyph::checkCircle, "checkCircle"},
    {Glyph::notifications, "notifications"},
    {Glyph::musicNote, "musicNote"},
    {Glyph::queueMusic, "queueMusic"},
    {Glyph::settings, "settings"},
    {Glyph::share, "share"},
    {Glyph::copy, "copy"},
    {Glyph::favorite, "favorite"},
    {Glyph::thumbUp, "thumbUp"},
    {Glyph::thumbDown, "thumbDown"},
    {Glyph::person, "person"},
    {Glyph::family, "family"},
    {Glyph::devices, "devices"},
    {Glyph::darkMode, "darkMode"},
    {Glyph::language, "language"},
    {Glyph::play, "play"},
    {Glyph::radio, "radio"},
    {Glyph::album, "album"},
    {Glyph::lock, "lock"},
    {Glyph::logout, "logout"},
    {Glyph::add, "add"},
    {Glyph::mail, "mail"},
    {Glyph::shuffle, "shuffle"},
    {Glyph::history, "history"},
    {Glyph::explicitMark, "explicitMark"},
    {Glyph::brandMark, "brandMark"},
    {Glyph::playCircle, "playCircle"},
    {Glyph::playCircleFill, "playCircleFill"},
    {Glyph::cellTower, "cellTower"},
    {Glyph::newspaper, "newspaper"},
    {Glyph::newspaperFill, "newspaperFill"},
    {Glyph::notificationsFill, "notificationsFill"},
    {Glyph::libraryMusic, "libraryMusic"},
    {Glyph::libraryMusicFill, "libraryMusicFill"},
    {Glyph::playlistImport, "playlistImport"},
    {Glyph::musicNotes, "musicNotes"},
    {Glyph::barChart, "barChart"},
    {Glyph::barChartFill, "barChartFill"},
    {Glyph::schedule, "schedule"},
    {Glyph::scheduleFill, "scheduleFill"},
    {Glyph::thumbDownFill, "thumbDownFill"},
    {Glyph::desktop, "desktop"},
    {Glyph::desktopFill, "desktopFill"},
    {Glyph::settingsFill, "settingsFill"},
    {Glyph::groupFill, "groupFill"},
    {Glyph::friends, "friends"},
    {Glyph::friendsFill, "friendsFill"},
    {Glyph::personAdd, "personAdd"},
    {Glyph::personAddFill, "personAddFill"},
    {Glyph::star, "star"},
    {Glyph::starFill, "starFill"},
    {Glyph::chevronDown, "chevronDown"},
    {Glyph::skipNext, "skipNext"},
    {Glyph::skipPrevious, "skipPrevious"},
    {Glyph::pause, "pause"},
    {Glyph::wand, "wand"},
    {Glyph::check, "check"},
    {Glyph::minusCircle, "minusCircle"},
    {Glyph::gift, "gift"},
    {Glyph::openInNew, "openInNew"},
    {Glyph::chevronUp, "chevronUp"},
    {Glyph::arrowForward, "arrowForward"},
    {Glyph::arrowBack, "arrowBack"},
    {Glyph::loop, "loop"},
    {Glyph::repeat, "repeat"},
    {Glyph::repeatOne, "repeatOne"},
    {Glyph::headphones, "headphones"},
    {Glyph::cloud, "cloud"},
    {Glyph::touchApp, "touchApp"},
    {Glyph::sensors, "sensors"},
    {Glyph::followArtist, "followArtist"},
    {Glyph::unfollowArtist, "unfollowArtist"},
    {Glyph::volumeUp, "volumeUp"},
    {Glyph::volumeOff, "volumeOff"},
    {Glyph::refresh, "refresh"},
    {Glyph::openInFull, "openInFull"},
    {Glyph::personCheck, "personCheck"},
    {Glyph::personCancel, "personCancel"},
    {Glyph::remoteControl, "remoteControl"},
    {Glyph::phoneIphone, "phoneIphone"},
    {Glyph::phoneAndroid, "phoneAndroid"},
    {Glyph::edit, "edit"},
    {Glyph::trash, "trash"},
    {Glyph::block, "block"},
    {Glyph::linkOff, "linkOff"},
    {Glyph::historyOff, "historyOff"},
    {Glyph::lockPerson, "lockPerson"},
    {Glyph::accountCircle, "accountCircle"},
    {Glyph::addLink, "addLink"},
    {Glyph::tag, "tag"},
    {Glyph::login, "login"},
    {Glyph::cloudOff, "cloudOff"},
    {Glyph::lockDevice, "lockDevice"},
    {Glyph::cast, "cast"},
    {Glyph::castConnected, "castConnected"},
};

} // namespace

// Searches from the top, so if a glyph were listed twice the first row would count.
QString glyphName(Glyph glyph) {
    for (const GlyphRow &row : glyphRows) {
        if (row.glyph == glyph) {
            return QString::fromLatin1(row.name);
        }
    }
    // Reached only for a value without a row; callers get an empty string and no error.
    return {};
}

QString glyphResource(Glyph glyph) {
    // The initialiser of a static local runs once, on the first call, even when several threads
    // arrive together. Registration is therefore complete before any path is returned.
    static const bool registered = [] {
        lirvaInitGlyphResources();
        return true;
    }();
    // Only the side effect of the initialiser matters; the flag itself is never read, and this
    // silences the warning about it.
    Q_UNUSED(registered);
    // Glyph::play becomes ":/lirva/glyphs/play.svg". The path comes from the name alone, with no
    // check that such a file exists, so a result does not prove there is a picture.
    return QStringLiteral(":/lirva/glyphs/%1.svg").arg(glyphName(glyph));
}

const std::vector<Glyph> &allGlyphs() {
    // Filled on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<Glyph> glyphs = [] {
        std::vector<Glyph> all;
        for (const GlyphRow &row : glyphRows) {
            all.push_back(row.glyph);
        }
        return all;
    }();
    return glyphs;
}

} // namespace lirva::app::components
