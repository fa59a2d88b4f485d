// The whole app in Hebrew and Arabic, as choosing either language lays it
// out: the navigation frame with home, an album's song list, now playing
// (with the mini player under the pages) and the settings, narrow and wide,
// saved under screenshots/rtl_app/. Checked on each: every page reads right
// to left, the navigation stands at the right, back and forward arrows are
// drawn as their mirror image while the transport keeps the direction of
// time, the song rows' swipe panes open on the other side, a Latin title
// keeps its left-to-right order, and no letter is a missing-glyph box. One
// page in Georgian shows its script drawn in full.
#include "app/apple/song/song.h"
#include "app/auth/common/auth_store_reader.h"
#include "app/base/navigation/navigates.h"
#include "app/base/navigation/navlv_router_delegate.h"
#include "app/base/navigation/page_registry.h"
#include "app/catalogue/album_bloc.h"
#include "app/catalogue/album_provider.h"
#include "app/catalogue/album_repository.h"
#include "app/components/gallery_pages/gallery_artwork.h"
#include "app/components/icon_buttons.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/forward_button.h"
#include "app/components/scaffold/adaptive_scaffold.h"
#include "app/components/scaffold/adaptive_side_navigation.h"
#include "app/components/scaffold/router_scaffold_binding.h"
#include "app/components/settings_list.h"
#include "app/components/song/list/song_row_delegate.h"
#include "app/l10n/custom_localization.h"
#include "app/playback/current_play_bloc.h"
#include "app/playback/current_play_manager.h"
#include "app/playback/current_play_song_play_port.h"
#include "app/playback/play_store.h"
#include "app/playback/song_slider_bloc.h"
#include "app/screens/album/album_page.h"
#include "app/screens/home/home_page.h"
#include "app/screens/now_playing/current_play_page.h"
#include "app/screens/now_playing/play_control.h"
#include "app/screens/now_playing/song_slider_view.h"
#include "app/screens/settings/settings_page.h"
#include "app/services/common/play_control_service.h"
#include "app/services/network/https/apis/catalog_apple_https_service.h"
#include "app/ui/theme/custom_theme.h"
#include "cache/feature_databases.h"
#include "router/router_view.h"
#include "tests/app/screens/album/resource_page_test_support.h"
#include "tests/app/screens/now_playing/now_playing_adapters.h"
#include "tests/app/screens/settings/settings_page_bed.h"
#include "tests/app/services/network/https/apis/apis_services_test_support.h"
#include "tests/support/fake_services/fake_services.h"
#include "tests/support/screenshot.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QGlyphRun>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace lirva::app::screens::rtl {
namespace {

namespace nav = components::scaffold;
using components::Glyph;
using components::LirvaIcon;

// Ties three places together: the album looked up in the catalogue, the path the fake server
// answers and the album page that the tests open.
constexpr const char *kRtlAlbumId = "800100001";

// The fake services' songs, their covers drawn in a hue of their album
// without a network.
std::vector<apple::SongPtr> rtlCatalogueSongs() {
    const test::FakeServices resources;
    QFile file(QStringLiteral(":/fake_services/music_catalog.json"));
    // An unreadable catalogue gives an empty list instead of a failure here; the first test
    // catches it by requiring nine songs.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const utils::Json catalogue = utils::Json::parse(file.readAll().toStdString());
    std::vector<apple::SongPtr> songs;
    // Each song is taken by value because its artwork address is rewritten below, while the parsed
    // catalogue is const.
    for (utils::Json map : catalogue.value("songs", utils::Json::array())) {
        utils::Json &artwork = map["attributes"]["artwork"];
        const QString url = QString::fromStdString(artwork.value("url", std::string()));
        // The text between the first and second slash of the address picks the hue: "a/b/c.jpg"
        // uses "b". The remainder by 360 keeps it within 0 to 359, the range fromHsv takes, and
        // qHash without a seed gives the same colour on each run, which keeps the screenshots
        // comparable.
        const QColor colour =
            QColor::fromHsv(static_cast<int>(qHash(url.section(u'/', 1, 1)) % 360), 150, 200);
        // The returned address is dropped, so these calls matter for what galleryArtwork does for
        // the edges 48 and 128. The song itself carries the address for 148.
        for (const double edge : {48.0, 128.0}) {
            (void)components::gallery_pages::galleryArtwork(colour, edge);
        }
        artwork["url"] = components::gallery_pages::galleryArtwork(colour, 148).toStdString();
        songs.push_back(apple::Song::fromMap(map, {}));
    }
    return songs;
}

// Signed out, with the storefront "us". That storefront has to match the "/v1/catalog/us/albums/"
// path the fixture's server answers, or the album would not load.
class RtlTestAuth final : public auth::AuthStoreReader {
public:
    [[nodiscard]] std::optional<QString> getUserToken() const override { return std::nullopt; }
    [[nodiscard]] QString storeFront() const override { return QStringLiteral("us"); }
};

// A player that stands still at 83.4 s of a 215.2 s song.
class RtlStillPlayer final : public playback::SongSliderPlayer {
public:
    // Not in remote control mode, and the remote values are empty, so the times come from the two
    // coroutines below. With 131.8 s left, the remaining clock has a value to show with a minus in
    // front.
    [[nodiscard]] bool isRemoteControlMode() const override { return false; }
    [[nodiscard]] std::optional<double> remotePlaybackPosition() const override { return {}; }
    [[nodiscard]] std::optional<double> remoteTrackDuration() const override { return {}; }
    QCoro::Task<std::optional<double>> currentPlaybackPositionAsync() override { co_return 83.4; }
    QCoro::Task<std::optional<double>> currentTrackDurationAsync() override { co_return 215.2; }
    // The seeks do nothing, so nothing a page does can move the position away from 83.4 s.
    void seekRemoteControlTo(double) override {}
    QCoro::Task<bool> seekListeningControllerTo(double) override { co_return false; }
    QCoro::Task<void> seekToAsync(double) override { co_return; }
};

// The window as the app shows it: the real router in the scaffold, the mini
// player under the pages.
struct RtlFrame {
    // The order of the members matters. The router's initialiser reads the registry, so the
    // registry comes first. Destruction runs backwards: the window goes first with the scaffold
    // and pages inside it, while the router and the preferences they were given still exist.
    std::shared_ptr<base::navigation::PageRegistry> registry =
        std::make_shared<base::navigation::PageRegistry>();
    std::shared_ptr<base::navigation::NavlvRouterDelegate> router =
        base::navigation::NavlvRouterDelegate::home(registry);
    nav::MemoryNavigationPreferences preferences;
    QWidget window;
    // Not owned here: the scaffold is created as a child of the window, which deletes it.
    nav::AdaptiveScaffold *scaffold = nullptr;
};

// ---- what right to left means on screen ----

bool rtlInside(const QWidget *widget, const char *className) {
    // Starts at the widget itself and climbs to the top. QObject::inherits compares names from the
    // meta-object, so the class name must be fully qualified, and a subclass of the named class
    // matches too.
    for (const QObject *at = widget; at != nullptr; at = at->parent()) {
        if (at->inherits(className)) {
            return true;
        }
    }
    return false;
}

// Glyphs that point along the reading direction turn round (back, forward,
// the filter's skip mark); the transport shows the direction of time: play
// never turns, a next-song button points the way skip-next does and a
// previous-song button the way skip-back does (a right-to-left language's
// buttons draw the other skip glyph turned round).
QStringList rtlGlyphFaults(const QWidget &window) {
    // Collects every wrong glyph instead of stopping at the first, so that one failure lists them
    // all with the name and class of their parent. An empty list means that no visible glyph broke
    // a rule.
    QStringList faults;
    // The glyph view has no meta-object of its own: found by its C++ type.
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const auto *icon = dynamic_cast<const LirvaIcon *>(widget);
        // isVisibleTo asks whether the glyph would show if the window did, which leaves out glyphs
        // on pages hidden behind the current one.
        if (icon == nullptr || !icon->isVisibleTo(&window)) {
            continue;
        }
        const QWidget *parent = icon->parentWidget();
        const QString where = parent != nullptr
                                  ? parent->objectName() + u'/' +
                                        QString::fromLatin1(parent->metaObject()->className())
                                  : QString();
        const bool mirrored = icon->drawsMirrored();
        const bool next = rtlInside(icon, "lirva::app::components::play_buttons::ForwardButton");
        const bool previous = rtlInside(icon, "lirva::app::screens::now_playing::PreviousButton");
        const bool filterMark = icon->objectName() == QStringLiteral("song_filter_skip");
        // Whether the glyph as drawn points right (towards later time in a
        // transport).
        const auto pointsRight = [mirrored](Glyph drawn) {
            // A plain skipNext points right, and mirroring turns that round. So skipNext
            // unmirrored and skipPrevious mirrored both give true, while skipNext mirrored and
            // skipPrevious unmirrored give false.
            return (drawn == Glyph::skipNext) != mirrored;
        };
        switch (icon->glyph()) {
        case Glyph::back:
        case Glyph::forward:
            if (!mirrored) {
                faults << QStringLiteral("arrow not mirrored in ") + where;
            }
            break;
        case Glyph::play:
        case Glyph::pause:
            if (mirrored) {
                faults << QStringLiteral("play mirrored in ") + where;
            }
            break;
        case Glyph::skipNext:
        case Glyph::skipPrevious:
            // The filter mark is tested first because it uses a skip glyph without being part of a
            // transport, so it must turn. Next and previous buttons are judged by where the drawn
            // glyph points. A skip glyph in neither kind of button must not be mirrored.
            if (filterMark) {
                if (!mirrored) {
                    faults << QStringLiteral("filter mark not mirrored in ") + where;
                }
            } else if (next && !pointsRight(icon->glyph())) {
                faults << QStringLiteral("next points back in ") + where;
            } else if (previous && pointsRight(icon->glyph())) {
                faults << QStringLiteral("previous points forward in ") + where;
            } else if (!next && !previous && mirrored) {
                faults << QStringLiteral("skip glyph mirrored in ") + where;
            }
            break;
        default:
            break;
        }
    }
    return faults;
}

// Letters drawn with the font's missing-glyph box: glyph 0 of a run, or a
// glyph whose picture is that box.
int rtlMissingGlyphs(const QString &text, const QFont &font) {
    // Laying the text out, instead of asking the font about each letter, brings in the fallback
    // fonts Qt would use. A letter that this font lacks but a fallback has is therefore not
    // counted.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return 0;
    }
    // Just one line is created, so it is made wide enough to take the whole text; anything wrapped
    // off it would not be examined.
    line.setLineWidth(100000);
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        // Taken anew for each run, because each run may use another fallback font and each font
        // has its own box.
        const QImage box = raw.alphaMapForGlyph(0, QRawFont::PixelAntialiasing);
        for (const quint32 glyph : run.glyphIndexes()) {
            const QImage image = raw.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
            // Null pictures are left out of the comparison. A space has no picture, and in a font
            // whose glyph 0 has none either, the two would compare equal and each space would
            // count as missing.
            if (glyph == 0 || (!box.isNull() && !image.isNull() && image == box)) {
                ++missing;
            }
        }
    }
    return missing;
}

// The texts on screen that show a box: every visible label, and the names
// painted controls give to assistive technology (drawn with their font).
QStringList rtlBoxedTexts(const QWidget &window) {
    QStringList boxed;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window)) {
            continue;
        }
        QString text;
        // A label's text is read directly. Other widgets are asked for their accessible name,
        // which is how text that a control paints itself can be reached. The const_cast is there
        // because Qt's query takes a non-const object; the widget is only read.
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
        } else if (QAccessibleInterface *face =
                       QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget))) {
            text = face->text(QAccessible::Name);
        }
        // Rich text is passed over because its tags would be laid out as if they were letters.
        if (!text.isEmpty() && !Qt::mightBeRichText(text) &&
            rtlMissingGlyphs(text, widget->font()) > 0) {
            boxed << text;
        }
    }
    // The same text may stand in several widgets, and once in the report is enough.
    boxed.removeDuplicates();
    return boxed;
}

// Grey levels of `text` drawn black on white, left to right, alone.
QImage rtlTextAlone(const QString &text, const QFont &font) {
    // Gives the size the text's ink has when nothing squeezes it. The eight spare pixels each way
    // keep the outer strokes from being cut, and fixed black on white lets rtlInkBox use one
    // threshold whatever the theme.
    QLabel label(text);
    label.setFont(font);
    label.setLayoutDirection(Qt::LeftToRight);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Window, Qt::white);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.resize(label.sizeHint() + QSize(8, 8));
    QImage image(label.size(), QImage::Format_RGB32);
    label.render(&image);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// `label` as drawn in its page, black on white.
QImage rtlTextInPlace(QLabel &label) {
    // The label's palette is swapped for the drawing and put back before returning, since the same
    // window is saved as a screenshot afterwards. This is why the label is not const.
    QPalette saved = label.palette();
    QPalette palette = saved;
    palette.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(palette);
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // DrawChildren is passed without DrawWindowBackground, so the page's background is not drawn
    // behind the text and the white fill stays as the contrast to the black ink.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    label.setPalette(saved);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The smallest rectangle around all pixels darker than grey 160, which ignores the faint rim of
// smoothed letters. Each dark pixel is united into the box as a 1 x 1 rectangle; with no dark
// pixel the result is a null QRect.
QRect rtlInkBox(const QImage &image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// DirR is the class of Hebrew letters and DirAL that of Arabic ones. One such letter is enough,
// and digits and punctuation do not count, so this sorts labels between the Latin check and the
// mixed one.
bool rtlHasRightToLeftLetter(const QString &text) {
    for (const QChar c : text) {
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) {
            return true;
        }
    }
    return false;
}

// Visible labels in Latin letters only that show their whole text: unless
// centred, each starts at the right, the reading edge of a right-to-left
// page, as its Arabic or Hebrew neighbours do.
QStringList rtlLatinFaults(QWidget &page, int &checked) {
    // `checked` is raised for each label really compared and is never reset here. Callers use it
    // to require a minimum, because an empty list of faults would also come from a page where no
    // label qualified.
    QStringList faults;
    for (QLabel *label : page.findChildren<QLabel *>()) {
        const QString text = label->text();
        // Short texts, and texts without three Latin letters in a row, are passed over, so a time
        // such as "3:35" is not taken for a title.
        if (!label->isVisibleTo(&page) || text.size() < 4 || Qt::mightBeRichText(text) ||
            rtlHasRightToLeftLetter(text) ||
            !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}")))) {
            continue;
        }
        const QImage alone = rtlTextAlone(text, label->font());
        const QImage part = alone.copy(rtlInkBox(alone));
        const QImage inPlace = rtlTextInPlace(*label);
        // The 2 px are slack: a run with 200 px of ink is compared only in a label with at least
        // 202 px of room.
        if (part.isNull() || part.width() + 2 > label->contentsRect().width() ||
            part.height() > inPlace.height()) {
            continue; // wrapped or elided: not one whole run to compare
        }
        ++checked;
        const QString name = text + QStringLiteral(" (") + label->objectName() + u')';
        const QRect ink = rtlInkBox(inPlace);
        const bool centred = (label->alignment() & Qt::AlignHCenter) != 0;
        // Compares the empty space on both sides of the ink. In a label 300 wide, ink from 180 to
        // 299 leaves 0 at the right and 180 at the left and passes; ink from 0 to 119 leaves 180
        // at the right and 0 at the left and is reported. Equal gaps pass, as when the text fills
        // its label.
        if (!centred && label->width() - 1 - ink.right() > ink.left()) {
            faults << QStringLiteral("far edge: ") + name;
        }
    }
    return faults;
}

// Visible labels that mix right-to-left letters with Latin words (a song
// or service name inside a sentence): laid out as the label lays them out,
// the sentence starts at the right and each Latin word still reads left to
// right.
QStringList rtlMixedFaults(const QWidget &page, int &checked) {
    // A word starts and ends with a letter and has at least three characters; dots are allowed
    // inside, so "lirva.app" is one word while "Apple Music" is two. The minimum of three is
    // needed by the position check at the end of the loop.
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z][A-Za-z.]+[A-Za-z]"));
    QStringList faults;
    for (const QLabel *label : page.findChildren<QLabel *>()) {
        const QString text = label->text();
        if (!label->isVisibleTo(&page) || Qt::mightBeRichText(text) ||
            !rtlHasRightToLeftLetter(text) || !text.contains(latinWord)) {
            continue;
        }
        QTextLayout layout(text, label->font());
        QTextOption option;
        // A bare QTextLayout knows nothing of the widget, so the label's direction is handed over.
        // It decides on which side the sentence starts when letters of both directions are mixed.
        option.setTextDirection(label->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // All of the text goes on one long line, whatever the label does with wrapping, so that
        // the positions compared below share one line.
        line.setLineWidth(100000);
        layout.endLayout();
        ++checked;
        // Position 0 is the start of the sentence and text.size() its end. Read right to left, the
        // start has the larger x; equal or smaller means the line was laid out from the left.
        if (line.cursorToX(0) <= line.cursorToX(int(text.size()))) {
            faults << QStringLiteral("starts at the left: ") + text;
        }
        for (auto words = latinWord.globalMatch(text); words.hasNext();) {
            const QRegularExpressionMatch word = words.next();
            // Positions inside the word: at its edges a cursor may stand
            // on either side of the run.
            if (line.cursorToX(int(word.capturedStart()) + 1) >=
                line.cursorToX(int(word.capturedEnd()) - 1)) {
                faults << QStringLiteral("turned round: ") + word.captured();
            }
        }
    }
    return faults;
}

// The leftmost glyph of the position slider's clocks: right to left that is
// the remaining time, which must read "-2:12" (a minus: ink a few pixels
// high), not "2:12-" (a digit).
int rtlLeftClockGlyphHeight(QWidget &track, int labelsTop) {
    // Drawn on a transparent image without the window background, so that a pixel's alpha alone
    // tells whether the track painted there. `labelsTop` is the row where the clocks begin;
    // anything above it, such as the bar and the thumb, is left out of the search.
    QImage image(track.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    track.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto inked = [&image](int x, int y) { return qAlpha(image.pixel(x, y)) > 96; };
    int first = -1;
    // Goes column by column from the left. The inner break leaves only the column, and the outer
    // loop then stops because `first` is no longer negative.
    for (int x = 0; x < image.width() && first < 0; ++x) {
        for (int y = labelsTop; y < image.height(); ++y) {
            if (inked(x, y)) {
                first = x;
                break;
            }
        }
    }
    // Nothing painted below labelsTop gives -1, which the caller's check for a height above 0
    // turns into a failure.
    if (first < 0) {
        return -1;
    }
    int top = image.height();
    int bottom = -1;
    // Measures the ink over the three leftmost columns, as a single column could catch just the
    // thin edge of a digit. A minus on rows 34 and 35 gives 2, while a digit reaches over most of
    // the text's height.
    for (int x = first; x < std::min(first + 3, image.width()); ++x) {
        for (int y = labelsTop; y < image.height(); ++y) {
            if (inked(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
}

// The direction is given beside the code instead of being derived from it, so a test states which
// way it expects the language to run. The code also becomes part of the screenshots' names.
struct RtlLanguage {
    const char *code;
    Qt::LayoutDirection direction;
};

// ---- the bed ----

class RtlAppScreensTest : public services::network::ApisServicesFixture {
protected:
    // Prepares what all pages share before a window exists: the album the server will answer with,
    // the database chain behind the album page, the settings bed, the songs and the playback bloc.
    RtlAppScreensTest() {
        const nlohmann::ordered_json catalogue = resourcePageCatalogue();
        if (const nlohmann::ordered_json *album =
                resourcePageFind(catalogue["albums"], kRtlAlbumId)) {
            // If the catalogue lacks the album the body stays an empty object, and the tests then
            // fail while waiting for the album's rows.
            albumBody = {{"data", nlohmann::ordered_json::array({*album})}};
        }
        server.route(QStringLiteral("/v1/catalog/us/albums/") + QString::fromLatin1(kRtlAlbumId),
                     [this](const test::ScriptedRequest &) {
                         return test::ScriptedReply::json(
                             200, QByteArray::fromStdString(albumBody.dump()));
                     });
        // The database, the repository and the provider are built in this order because each is
        // handed the one before it. Their members are declared in the same order, so they are also
        // taken down in reverse.
        db = std::make_unique<cache::AlbumDriftManager>(folder.path(), scheduler);
        repository = std::make_unique<catalogue::AlbumRepository>(*db, logger);
        provider = std::make_unique<catalogue::AlbumProvider>(*repository, *catalog, auth, logger);
        settingsBed = std::make_unique<settings::test::SettingsPageBed>(settingsFolder.path());
        songs = rtlCatalogueSongs();
        playback::CurrentPlayBlocDeps deps;
        deps.scheduler = &scheduler;
        deps.manager = &manager;
        deps.storefront = []() { return std::optional<QString>(QStringLiteral("us")); };
        bloc = std::make_shared<playback::CurrentPlayBloc>(std::move(deps), false);
    }

    // The reading direction and the loaded language belong to the whole process, so they are put
    // back for the tests that run after this one.
    ~RtlAppScreensTest() override {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        l10n::CustomLocalization::load(l10n::LocaleId(QStringLiteral("en")));
        // Writes still under way need the database, so they are waited for before it is closed.
        // The condition moves the virtual clock itself, 1 ms at a time, so that writes waiting on
        // a timer can finish. Closing is run to its end here, while the temporary folder still
        // exists.
        test::pumpUntil(
            [this]() {
                scheduler.advance(1);
                return repository->writesInFlight() == 0;
            },
            scheduler);
        test::runTask(db->close());
    }

    // What choosing the language does: its texts (and the fonts that follow
    // them) and the whole application's reading direction.
    void chooseLanguage(const RtlLanguage &language) {
        // Call this before openFrame: pages take their texts when they are built, and the mini
        // player is given `locale` at that moment. A later call still turns open pages round,
        // because the layout direction belongs to the application.
        l10n::CustomLocalization::load(l10n::LocaleId(QString::fromLatin1(language.code)));
        QGuiApplication::setLayoutDirection(language.direction);
        locale = QLocale(QString::fromLatin1(language.code));
        settingsBed->settings.store.setLang(l10n::LocaleId(QString::fromLatin1(language.code)));
    }

    // Starts the nine songs at the first one. The event's song is read from its own model, so the
    // two agree, and settle(0) lets the bloc handle the event without any virtual time passing.
    void playQueue() {
        auto event = std::make_shared<playback::PlaySongsCurrentPlayEvent>();
        event->currentPlayModel =
            playback::CurrentPlayModel(QStringLiteral("Long Way Home (Deluxe)"),
                                       {.current = 0, .songs = songs, .sourceId = std::nullopt});
        event->song = event->currentPlayModel.currentSong();
        bloc->add(std::move(event));
        settle(0);
    }

    // The loop's turns and the virtual clocks of the pages and the settings.
    void settle(qint64 ms = 1000) {
        // Time moves in steps of 50 ms, with three turns of the loop at each, so that an event
        // that starts a timer that posts an event is followed through. The last round moves no
        // time and just handles what the last step set off: 1000 ms means 21 rounds and 20 steps,
        // and 0 means one round. Pass multiples of 50.
        for (qint64 step = 0; step <= ms; step += 50) {
            for (int turn = 0; turn < 3; ++turn) {
                QCoreApplication::processEvents();
                scheduler.advance(0);
                // The settings bed has a scheduler of its own. It gets its turn here, but its
                // clock is not moved on.
                settingsBed->settings.scheduler.advance(0);
                // Outside a running event loop processEvents leaves deleteLater requests waiting,
                // so they are sent by name. Without this, pages already closed would stay among
                // the window's children.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            if (step < ms) {
                scheduler.advance(50);
            }
        }
    }

    // Registers how each page is built, then builds the scaffold with its router view and mini
    // player, and goes to the home page last, when there is a view to show it and a builder to
    // make it.
    std::unique_ptr<RtlFrame> openFrame(int width) {
        auto frame = std::make_unique<RtlFrame>();
        // The builders and callbacks below keep this plain pointer. It stays valid when the
        // unique_ptr is returned, because the frame lives on the heap and does not move.
        RtlFrame *f = frame.get();
        f->preferences.setHomeSc(true);
        openNowPlaying = [f] { base::navigation::CurrentPlayNavigate::open(*f->router); };
        const ui::UiContext ui{theme, scheduler};
        f->registry->set(base::navigation::RouteId::home,
                         [this, f, ui](const router::RouteState &) -> std::unique_ptr<QWidget> {
                             home::HomePageDeps deps;
                             nav::MenuEnvironment env;
                             env.push = [f](const QUrl &uri) { f->router->push(uri); };
                             const nav::MenuTable table = nav::NavigationMenu::menus(env);
                             // Use only keys that the menu table has, since the result of the
                             // lookup is dereferenced straight away.
                             for (const char *key : {"love", "/recent", "/library", "/top_playlist",
                                                     "/shareLinks", "/search"}) {
                                 deps.shortcuts.push_back(
                                     *nav::NavigationMenu::find(table, QString::fromLatin1(key)));
                             }
                             deps.recentSongs = [this]() { return songs; };
                             deps.tourShown = []() { return std::optional<bool>(true); };
                             return std::make_unique<home::HomePage>(ui, std::move(deps));
                         });
        f->registry->set(
            base::navigation::RouteId::album,
            [this, f, ui](const router::RouteState &) -> std::unique_ptr<QWidget> {
                // Each opening of the album makes a new bloc over the shared provider, so a page
                // starts with fresh state but reads through the same repository and database.
                album::AlbumPageDeps deps{.ui = ui,
                                          .bloc = std::make_shared<catalogue::AlbumBloc>(*provider),
                                          .songs = rowSongs,
                                          .songStore = songStore,
                                          .host = host,
                                          .play = &port,
                                          .home = nullptr,
                                          .browsingStorefront = [] { return QStringLiteral("us"); },
                                          .siteName = QStringLiteral("lirva.app"),
                                          .siteOrigin = QStringLiteral("https://lirva.app"),
                                          .loader = nullptr,
                                          .rowArtwork = resourcePageRowArtwork()};
                return std::make_unique<album::AlbumPage>(
                    std::move(deps), QString::fromLatin1(kRtlAlbumId), std::nullopt, std::nullopt);
            });
        f->registry->set(
            base::navigation::RouteId::currentPlay,
            [this, ui](const router::RouteState &) -> std::unique_ptr<QWidget> {
                // This page and the mini player are given the same bloc, slider and row songs, so
                // both show the same queue and the same position.
                now_playing::CurrentPlayPageDeps deps;
                deps.bloc = bloc;
                deps.songs = &rowSongs;
                deps.songStore = &songStore;
                deps.playControl = &playControl;
                deps.makeSongCardHost = lirva::test::nowPlayingSongCardHosts(playControl);
                deps.makePlaySource = &lirva::test::nowPlayingPlaySource;
                deps.library.library =
                    [this]() -> const std::optional<QHash<QString, catalogue::NativeSong>> & {
                    return library;
                };
                deps.library.store = &songStore;
                deps.followSlider = [this](playback::CurrentPlayBloc &) {
                    slider.add(std::make_shared<playback::ChangeSongSliderEvent>());
                };
                deps.makeSlider = [this, ui](QWidget *parent) -> QWidget * {
                    return new now_playing::SongSliderView(
                        ui, &slider, {.compact = false, .showTimes = true, .showRemaining = true},
                        parent);
                };
                return std::make_unique<now_playing::CurrentPlayPage>(ui, std::move(deps));
            });
        f->registry->set(base::navigation::RouteId::settings,
                         [this, ui](const router::RouteState &) -> std::unique_ptr<QWidget> {
                             return std::make_unique<settings::SettingsPage>(ui, settingsBed->deps);
                         });
        // The window is a bare QWidget, so the theme's colours and text font are set on it and its
        // children inherit them.
        f->window.setPalette(theme.theme().palette());
        f->window.setFont(theme.theme().font(theme.theme().text.bodyMedium));
        nav::MenuEnvironment menu;
        menu.push = [f](const QUrl &uri) { f->router->push(uri); };
        nav::AppBarEnvironment bar;
        bar.openSettings = [f] { base::navigation::SettingsNavigate::open(*f->router); };
        auto *view = new router::RouterView(*f->router);
        f->scaffold = new nav::AdaptiveScaffold(ui, f->preferences, menu, bar, view,
                                                nav::AdaptiveScaffold::Options{}, &f->window);
        new nav::RouterScaffoldBinding(*f->scaffold, *f->router, view);
        now_playing::PlayControlDeps barDeps;
        barDeps.bloc = bloc;
        barDeps.slider = &slider;
        barDeps.songs = &rowSongs;
        barDeps.playStore = &playStore;
        barDeps.makePlaySource = &lirva::test::nowPlayingPlaySource;
        barDeps.openNarrow = [f] { base::navigation::CurrentPlayNavigate::open(*f->router); };
        // Both widths open the same now playing page from the mini player.
        barDeps.openWide = barDeps.openNarrow;
        barDeps.locale = locale;
        f->scaffold->playControlSlot()->setPlayControl(
            new now_playing::PlayControl(ui, std::move(barDeps)));
        f->router->replace(base::navigation::HomeNavigate::getUri());
        // The window has no layout, so the scaffold is given the window's size by hand. The two
        // must agree, because the checks measure the side navigation against the right edge of the
        // window.
        f->window.resize(width, 760);
        f->scaffold->setGeometry(0, 0, width, 760);
        f->window.show();
        settle();
        return frame;
    }

    // Pages further down the navigation stack can stay in the window while hidden, so a page
    // counts only if it would show. With none visible the result is null, which the caller has to
    // check before using the page.
    template <typename Page>
    Page *shown(RtlFrame &frame) {
        Page *found = nullptr;
        for (Page *page : frame.window.findChildren<Page *>()) {
            if (page->isVisibleTo(&frame.window)) {
                found = page;
            }
        }
        return found;
    }

    std::shared_ptr<services::network::CatalogAppleHttpsService> catalog =
        service<services::network::CatalogAppleHttpsService>("_catalogAppleHttpsService");
    QTemporaryDir folder;
    QTemporaryDir settingsFolder;
    RtlTestAuth auth;
    services::network::ApisServicesTestLogger logger;
    ui::theme::CustomTheme theme;
    ResourcePageSongs rowSongs;
    catalogue::SongStore songStore;
    ResourcePageHost host;
    nlohmann::ordered_json albumBody = nlohmann::ordered_json::object();
    std::unique_ptr<cache::DriftManager> db;
    std::unique_ptr<catalogue::AlbumRepository> repository;
    std::unique_ptr<catalogue::AlbumProvider> provider;
    std::unique_ptr<settings::test::SettingsPageBed> settingsBed;
    playback::CurrentPlayManager manager;
    std::shared_ptr<playback::CurrentPlayBloc> bloc;
    services::common::PlayControlService playControl{scheduler, {}};
    playback::PlayStore playStore;
    // Declared before the slider, whose initialiser takes a reference to it; members are set up in
    // the order they are declared.
    RtlStillPlayer stillPlayer;
    playback::SongSliderBloc slider{stillPlayer, scheduler};
    std::optional<QHash<QString, catalogue::NativeSong>> library;
    std::vector<apple::SongPtr> songs;
    std::optional<QLocale> locale;
    // The album page's road to playback; now playing opens in the frame
    // shown last.
    std::function<void()> openNowPlaying;
    // The bloc is fetched through a lambda at the time of use because it does not exist yet when
    // this member is initialised: it is created in the constructor's body, which runs afterwards.
    playback::CurrentPlaySongPlayPort port{{.bloc = [this]() { return bloc; },
                                            .openNowPlaying =
                                                [this]() {
                                                    if (openNowPlaying) {
                                                        openNowPlaying();
                                                    }
                                                },
                                            .scheduler = scheduler}};
};

// Gives for example "rtl_app/he_home_light_599". The language and the page are filled in by one
// call and the width by a second.
QString rtlShotName(const char *language, const char *page, int width) {
    return QStringLiteral("rtl_app/%1_%2_light_%3")
        .arg(QString::fromLatin1(language), QString::fromLatin1(page))
        .arg(width);
}

// What holds on every page of a right-to-left window.
void expectRightToLeftWindow(RtlFrame &frame, QWidget *page, int width) {
    // A failed ASSERT leaves only this function, and the calling test goes on. A test that uses
    // the page itself afterwards needs its own check for null.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(frame.window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(frame.scaffold->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    // The navigation of a wide window stands at the right edge.
    nav::AdaptiveSideNavigation *side = frame.scaffold->sideNavigation();
    if (width >= 1024) {
        ASSERT_NE(side, nullptr);
        ASSERT_TRUE(side->isVisibleTo(&frame.window));
        const QRect at(side->mapTo(&frame.window, QPoint(0, 0)), side->size());
        // QRect::right() is the last pixel inside the rectangle, so navigation that touches the
        // edge of a window 1024 wide ends at 1023.
        EXPECT_EQ(at.right(), width - 1);
        EXPECT_GT(at.left(), width / 2);
    }
    // A back arrow stands at the leading edge and points there.
    for (const components::BackIconButton *back :
         frame.window.findChildren<components::BackIconButton *>()) {
        if (!back->isVisibleTo(&frame.window)) {
            continue;
        }
        EXPECT_TRUE(back->glyphView()->drawsMirrored()) << back->objectName().toStdString();
        EXPECT_GT(back->mapTo(&frame.window, back->rect().center()).x(), width / 2)
            << back->objectName().toStdString();
    }
    // The faults are joined into one string and compared with an empty one, so that a failure
    // prints all of them at once.
    EXPECT_EQ(rtlGlyphFaults(frame.window).join(u'|').toStdString(), "");
    // Previous stands left of next wherever both show: time runs left to
    // right in every language.
    for (const QWidget *next : frame.window.findChildren<QWidget *>()) {
        if (!next->inherits("lirva::app::components::play_buttons::ForwardButton") ||
            !next->isVisibleTo(&frame.window)) {
            continue;
        }
        // Only direct siblings of the next button are searched, so buttons of the mini player are
        // not compared with those of the page. A row without a previous button is simply not
        // checked.
        for (const QWidget *sibling :
             next->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling->objectName().contains(QStringLiteral("previous")) &&
                sibling->isVisibleTo(&frame.window)) {
                EXPECT_LT(sibling->mapTo(&frame.window, QPoint(0, 0)).x(),
                          next->mapTo(&frame.window, QPoint(0, 0)).x())
                    << sibling->objectName().toStdString();
            }
        }
    }
    EXPECT_EQ(rtlBoxedTexts(frame.window).join(u'|').toStdString(), "");
    // The counts are not looked at here, since some pages may have no such label. Tests that know
    // a page has some call the check again on that page and require a minimum.
    int latin = 0;
    EXPECT_EQ(rtlLatinFaults(frame.window, latin).join(u'|').toStdString(), "");
    int mixed = 0;
    EXPECT_EQ(rtlMixedFaults(frame.window, mixed).join(u'|').toStdString(), "");
}

TEST_F(RtlAppScreensTest, HebrewAndArabicLayTheWholeAppOutRightToLeft) {
    // Nine is the number of songs in the fake catalogue; a file that could not be read would give
    // 0 and leave the pages with nothing to show.
    ASSERT_EQ(songs.size(), 9u);
    for (const RtlLanguage language :
         {RtlLanguage{"he", Qt::RightToLeft}, RtlLanguage{"ar", Qt::RightToLeft}}) {
        SCOPED_TRACE(language.code);
        chooseLanguage(language);
        // One width on either side of 1024, the width from which the side navigation is expected
        // at the right edge.
        for (const int width : {599, 1024}) {
            SCOPED_TRACE(width);
            // A new window for each language and width, so that its pages are built with the texts
            // of the language just chosen.
            std::unique_ptr<RtlFrame> frame = openFrame(width);
            playQueue();
            settle();

            // Home.
            expectRightToLeftWindow(*frame, shown<home::HomePage>(*frame), width);
            EXPECT_FALSE(
                test::saveScreenshot(frame->window, rtlShotName(language.code, "home", width))
                    .isEmpty());

            // An album's song list.
            base::navigation::AlbumNavigate::open(*frame->router, QString::fromLatin1(kRtlAlbumId));
            settle();
            auto *albumPage = shown<album::AlbumPage>(*frame);
            ASSERT_NE(albumPage, nullptr);
            // The rows arrive after the server's answer has passed through the provider, which
            // takes both real events and virtual time. The condition therefore moves the clock on
            // by 1 ms each time it is asked.
            ASSERT_TRUE(test::pumpUntil(
                [this, albumPage]() {
                    scheduler.advance(1);
                    return albumPage->rowCount() > 0;
                },
                scheduler));
            settle(200);
            expectRightToLeftWindow(*frame, albumPage, width);
            // The album's Latin names read left to right from the reading
            // edge.
            int latinChecked = 0;
            EXPECT_EQ(rtlLatinFaults(*albumPage, latinChecked).join(u'|').toStdString(), "");
            // Without this minimum the check would also pass on a page where no Latin label had
            // been compared.
            EXPECT_GE(latinChecked, 3);
            EXPECT_FALSE(
                test::saveScreenshot(frame->window, rtlShotName(language.code, "album", width))
                    .isEmpty());
            // The swipe panes change sides: the start pane opens at the
            // right, the end pane at the left.
            auto *list = albumPage->findChild<QListView *>(QStringLiteral("album_tracks"));
            ASSERT_NE(list, nullptr);
            auto *rows = qobject_cast<components::song::SongRowDelegate *>(list->itemDelegate());
            ASSERT_NE(rows, nullptr);
            for (const bool start : {true, false}) {
                rows->open(list->model()->index(0, 0), start);
                // Gives the pane 600 virtual ms to reach its open position before the places of
                // its actions are read.
                settle(600);
                const std::vector<components::song::SongRowActionPlace> places =
                    rows->actionPlaces();
                ASSERT_FALSE(places.empty());
                for (const components::song::SongRowActionPlace &place : places) {
                    if (start) {
                        // Every action of the start pane must lie wholly in the right half and
                        // every action of the end pane wholly in the left half, so the near edge
                        // is compared in each case.
                        EXPECT_GE(place.rect.left(), list->viewport()->width() / 2);
                    } else {
                        EXPECT_LE(place.rect.right(), list->viewport()->width() / 2);
                    }
                }
                if (start) {
                    EXPECT_FALSE(
                        test::saveScreenshot(frame->window,
                                             rtlShotName(language.code, "album_swiped", width))
                            .isEmpty());
                }
            }
            rows->close();
            settle(600);

            // Now playing.
            base::navigation::CurrentPlayNavigate::open(*frame->router);
            settle();
            auto *nowPlaying = shown<now_playing::CurrentPlayPage>(*frame);
            expectRightToLeftWindow(*frame, nowPlaying, width);
            // Previous, play and next keep the order of time.
            const auto *previous =
                nowPlaying->findChild<QWidget *>(QStringLiteral("current_play_previous_button"));
            const auto *next =
                nowPlaying->findChild<QWidget *>(QStringLiteral("current_play_next_button"));
            if (previous != nullptr && next != nullptr && previous->isVisibleTo(nowPlaying)) {
                EXPECT_LT(previous->mapTo(nowPlaying, QPoint(0, 0)).x(),
                          next->mapTo(nowPlaying, QPoint(0, 0)).x());
            }
            // The remaining time stands at the left and reads "-m:ss".
            slider.add(std::make_shared<playback::ChangeSongSliderEvent>());
            settle(300);
            ASSERT_TRUE(slider.state().data().has_value());
            auto *track = nowPlaying->findChild<components::song_slider::SongSliderTrack *>();
            ASSERT_NE(track, nullptr);
            // The clocks start under the 12 px thumb's room and 4 px.
            const int minus = rtlLeftClockGlyphHeight(*track, 28);
            // Above 0 rules out the -1 returned when nothing was drawn; at most 3 accepts the flat
            // stroke of a minus and refuses a digit, which is taller.
            EXPECT_GT(minus, 0);
            EXPECT_LE(minus, 3);
            EXPECT_FALSE(test::saveScreenshot(frame->window,
                                              rtlShotName(language.code, "now_playing", width))
                             .isEmpty());

            // Settings.
            base::navigation::SettingsNavigate::open(*frame->router);
            settle();
            auto *settingsPage = shown<settings::SettingsPage>(*frame);
            ASSERT_NE(settingsPage, nullptr);
            // Waits with settle(0) and not by moving the main clock, because the settings page
            // depends on the settings bed, whose own scheduler gets its turn there.
            ASSERT_TRUE(test::pumpUntil(
                [this, settingsPage]() {
                    settle(0);
                    return settingsPage->storefrontRow()->isVisibleTo(settingsPage);
                },
                scheduler));
            settle();
            expectRightToLeftWindow(*frame, settingsPage, width);
            // "Apple Music" and "Lirva" inside the sentences of the rows.
            int mixed = 0;
            EXPECT_EQ(rtlMixedFaults(*settingsPage, mixed).join(u'|').toStdString(), "");
            // At least two labels must really have mixed both scripts, or the empty list of faults
            // above would prove nothing.
            EXPECT_GE(mixed, 2);
            EXPECT_FALSE(
                test::saveScreenshot(frame->window, rtlShotName(language.code, "settings", width))
                    .isEmpty());
        }
    }
}

// The reading direction changing while pages are open, as choosing Hebrew
// turns the window round: the open album turns with the frame, its Latin
// lines moving to the new reading edge. (Its texts are those it was built
// with: the app rebuilds them, which this test does not picture.)
TEST_F(RtlAppScreensTest, ChoosingHebrewTurnsTheOpenPagesRound) {
    chooseLanguage({"en", Qt::LeftToRight});
    std::unique_ptr<RtlFrame> frame = openFrame(1024);
    playQueue();
    base::navigation::AlbumNavigate::open(*frame->router, QString::fromLatin1(kRtlAlbumId));
    settle();
    auto *albumPage = shown<album::AlbumPage>(*frame);
    ASSERT_NE(albumPage, nullptr);
    ASSERT_TRUE(test::pumpUntil(
        [this, albumPage]() {
            scheduler.advance(1);
            return albumPage->rowCount() > 0;
        },
        scheduler));
    settle(200);
    // Fixes the starting point, so that the checks after the change show a turn and not a page
    // that was right to left all along.
    EXPECT_EQ(albumPage->layoutDirection(), Qt::LeftToRight);

    chooseLanguage({"he", Qt::RightToLeft});
    settle();
    // The pointer found before the change is used again on purpose: the page that was open must
    // have turned, not been replaced by a new one.
    expectRightToLeftWindow(*frame, albumPage, 1024);
    int latin = 0;
    // The album's names now have to touch the right edge of their labels, and at least three of
    // them must have been compared.
    EXPECT_EQ(rtlLatinFaults(*albumPage, latin).join(u'|').toStdString(), "");
    EXPECT_GE(latin, 3);
    EXPECT_FALSE(
        test::saveScreenshot(frame->window, rtlShotName("en", "album_turned_rtl", 1024)).isEmpty());
}

// Georgian: the settings page, its script drawn in full and the layout left
// to right.
TEST_F(RtlAppScreensTest, GeorgianDrawsItsScriptWithoutBoxes) {
    chooseLanguage({"ka", Qt::LeftToRight});
    for (const int width : {599, 1024}) {
        std::unique_ptr<RtlFrame> frame = openFrame(width);
        base::navigation::SettingsNavigate::open(*frame->router);
        settle();
        auto *page = shown<settings::SettingsPage>(*frame);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(test::pumpUntil(
            [this, page]() {
                settle(0);
                return page->storefrontRow()->isVisibleTo(page);
            },
            scheduler));
        settle();
        EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
        // The page speaks Georgian: Mkhedruli letters on screen.
        int georgian = 0;
        // Counts the letters from U+10D0 to U+10FF in the visible labels. The check for boxes
        // would also pass if the texts had stayed in English, so more than 50 Georgian letters are
        // required before it means anything.
        for (const QLabel *label : frame->window.findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&frame->window)) {
                continue;
            }
            for (const QChar c : label->text()) {
                georgian += c.unicode() >= 0x10D0 && c.unicode() <= 0x10FF ? 1 : 0;
            }
        }
        EXPECT_GT(georgian, 50);
        EXPECT_EQ(rtlBoxedTexts(frame->window).join(u'|').toStdString(), "");
        EXPECT_FALSE(
            test::saveScreenshot(frame->window, rtlShotName("ka", "settings", width)).isEmpty());
    }
}

} // namespace
} // namespace lirva::app::screens::rtl
