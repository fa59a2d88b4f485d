/*
 * Drives RemoteMediaKeys with a fake monitor and checks its answers, the commands it sends and the
 * statuses it reports. The harness ties each dependency to one of its own fields, so a test sets a
 * field and then calls update or evaluate to have it taken into account. The key table first
 * starts capture, then feeds in one packed event and compares what is passed on and what is sent.
 * The last test stands apart: it checks that Qt key events are packed into the same form as the
 * table's keys.
 */
#include "host/remote/media_key_event_filter.h"
#include "host/remote/remote_media_keys.h"

#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

namespace lirva::host::remote {
namespace {

using toolkit::MethodCall;
using toolkit::MethodError;
using toolkit::MethodResult;
using toolkit::NotImplemented;
using toolkit::Value;

// A key monitor that records starts and stops and can refuse to start.
class RemoteFakeMonitor final : public RemoteMediaKeyMonitor {
public:
    [[nodiscard]] bool isRunning() const override { return running; }
    bool start(MediaKeyHandler h) override {
        // A refused start is counted as well, and the handler is kept in either case. Tests call
        // that handler directly to play the part of the system.
        ++starts;
        handler = std::move(h);
        running = startSucceeds;
        return running;
    }
    void stop() override {
        ++stops;
        running = false;
    }

    bool running = false;
    bool startSucceeds = true;
    int starts = 0;
    int stops = 0;
    MediaKeyHandler handler;
};

// The callbacks capture this, so a harness has to stay where it was built. Each test makes its
// own, which also resets the counters and the reported statuses.
struct RemoteHarness {
    RemoteHarness() {
        auto fake = std::make_unique<RemoteFakeMonitor>();
        // The harness keeps a plain pointer to the fake, while ownership passes to the keys object
        // through deps.
        monitor = fake.get();
        RemoteMediaKeysDeps deps;
        deps.send = [this](const Value &command) { commands.push_back(command); };
        deps.monitor = std::move(fake);
        deps.isActive = [this]() { return active; };
        deps.hasAccess = [this]() { return trusted; };
        deps.requestAccess = [this]() { ++accessRequests; };
        deps.openURL = [this](const QString &url) {
            opened << url;
            return true;
        };
        deps.accessibilitySettingsUrl = QStringLiteral("settings://privacy/media-keys");
        deps.onStatus = [this](const QString &status) { statuses << status; };
        keys = std::make_unique<RemoteMediaKeys>(std::move(deps));
    }
    // Takes any Value, not only a map, so that tests can also send malformed states through the
    // same path.
    MethodResult update(Value state) {
        return keys->handleCall(MethodCall{QStringLiteral("update"), std::move(state)});
    }
    // Enabled with a text binding is what capture needs. The title plays no part in that, but
    // shows that the state is kept whole.
    static Value wanted() { return Value{{"enabled", true}, {"binding", "b1"}, {"title", "t"}}; }

    bool active = true;
    bool trusted = true;
    int accessRequests = 0;
    QStringList opened;
    QStringList statuses;
    std::vector<Value> commands;
    RemoteFakeMonitor *monitor = nullptr;
    // Declared last so that it is destroyed first, while the fields its callbacks use still exist.
    std::unique_ptr<RemoteMediaKeys> keys;
};

TEST(RemoteMediaKeys, UpdateStartsCaptureOnceAndReportsEachChange) {
    RemoteHarness h;
    EXPECT_EQ(h.update(RemoteHarness::wanted()), MethodResult(Value("monitoring")));
    EXPECT_EQ(h.update(RemoteHarness::wanted()), MethodResult(Value("monitoring")));
    // The second, equal update neither starts the monitor again nor reports the status again.
    EXPECT_EQ(h.monitor->starts, 1);
    EXPECT_EQ(h.statuses, QStringList{"monitoring"});

    EXPECT_EQ(h.update(Value{{"enabled", false}, {"binding", "b1"}}),
              MethodResult(Value("inactive")));
    EXPECT_FALSE(h.monitor->running);
    EXPECT_EQ(h.statuses, (QStringList{"monitoring", "inactive"}));
    // An update replaces the state and does not merge into it: the title from the first state is
    // gone.
    EXPECT_EQ(h.keys->state(), (Value{{"enabled", false}, {"binding", "b1"}}));
}

TEST(RemoteMediaKeys, CaptureStatusTable) {
    struct Case {
        const char *name;
        Value state;
        bool active;
        bool trusted;
        bool startSucceeds;
        const char *status;
    };
    // The first row meets every condition, and each later row breaks one of them. A binding of 3
    // or an enabled of 1 is not converted but counts as not given.
    const Case cases[] = {
        {"wanted", RemoteHarness::wanted(), true, true, true, "monitoring"},
        {"notActive", RemoteHarness::wanted(), false, true, true, "inactive"},
        {"noBinding", Value{{"enabled", true}}, true, true, true, "inactive"},
        {"bindingNotText", Value{{"enabled", true}, {"binding", 3}}, true, true, true, "inactive"},
        {"enabledNotBoolean", Value{{"enabled", 1}, {"binding", "b"}}, true, true, true,
         "inactive"},
        {"notTrusted", RemoteHarness::wanted(), true, false, true, "permissionRequired"},
        {"monitorFails", RemoteHarness::wanted(), true, true, false, "unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RemoteHarness h;
        h.active = c.active;
        h.trusted = c.trusted;
        h.monitor->startSucceeds = c.startSucceeds;
        EXPECT_EQ(h.update(c.state), MethodResult(Value(c.status)));
        EXPECT_EQ(h.monitor->running, QString::fromLatin1(c.status) == "monitoring");
        // The first "inactive" is no change, so it is not sent.
        EXPECT_EQ(h.statuses.size(), QString::fromLatin1(c.status) == "inactive" ? 0 : 1);
    }
}

TEST(RemoteMediaKeys, ActivationChangesReEvaluate) {
    RemoteHarness h;
    static_cast<void>(h.update(RemoteHarness::wanted()));
    h.active = false;
    // Changing the field alone has no effect until evaluate reads it. The first call stops the
    // monitor and the second starts it again, which makes two starts with the one from update.
    h.keys->evaluate();
    h.active = true;
    h.keys->evaluate();
    EXPECT_EQ(h.statuses, (QStringList{"monitoring", "inactive", "monitoring"}));
    EXPECT_EQ(h.monitor->starts, 2);
}

TEST(RemoteMediaKeys, PermissionIsRequestedOncePerProcess) {
    RemoteHarness h;
    h.trusted = false;
    static_cast<void>(h.update(RemoteHarness::wanted()));
    static_cast<void>(h.update(RemoteHarness::wanted()));
    // Two updates without access ask only once. Opening the settings twice below adds no request
    // either, yet opens the page both times.
    EXPECT_EQ(h.accessRequests, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(h.keys->handleCall(MethodCall{QStringLiteral("openAccessibilitySettings"), {}}),
                  MethodResult(Value(true)));
    }
    EXPECT_EQ(h.accessRequests, 1);
    EXPECT_EQ(h.opened.size(), 2);
    EXPECT_EQ(h.keys->handleCall(MethodCall{QStringLiteral("accessibilityPermission"), {}}),
              MethodResult(Value(false)));
}

TEST(RemoteMediaKeys, OpenSettingsRequestsAccessOnlyBeforeAnyEvaluation) {
    RemoteHarness h;
    h.trusted = false;
    // Opening the settings before any evaluation makes the request itself. The update that follows
    // finds it already made, so the total stays at one.
    static_cast<void>(h.keys->openAccessibilitySettings());
    static_cast<void>(h.update(RemoteHarness::wanted()));
    EXPECT_EQ(h.accessRequests, 1);
}

TEST(RemoteMediaKeys, BadCallsAnswerAsTheChannelExpects) {
    RemoteHarness h;
    static_cast<void>(h.update(RemoteHarness::wanted()));
    EXPECT_EQ(h.update(Value::array({1, 2})),
              MethodResult(MethodError{QStringLiteral("invalidArguments"),
                                       QStringLiteral("Expected remote control state"), nullptr}));
    EXPECT_EQ(h.update(Value()), MethodResult(MethodError{QStringLiteral("invalidArguments"),
                                                          QStringLiteral("Expected remote control "
                                                                         "state"),
                                                          nullptr}));
    // A refused update, whether a list or null, must leave the last good state in place.
    EXPECT_EQ(h.keys->state(), RemoteHarness::wanted());
    EXPECT_EQ(h.keys->handleCall(MethodCall{QStringLiteral("capture"), {}}),
              MethodResult(NotImplemented{}));
}

// Flag bits of a packed event. Only both together, 0x20000 | 0x80000 = 0xA0000, ask for a fine
// step; the table also checks that Option alone does not.
constexpr quint64 kShift = 0x20000;
constexpr quint64 kOption = 0x80000;

struct KeyCase {
    const char *name;
    MediaKeyEvent event;
    // True when handleEvent returns nothing, so the key goes no further. This is separate from the
    // command: a key can be consumed without sending one.
    bool consumed;
    std::optional<Value> command; // {"binding", "action", "fine"}
};

class RemoteKeyTable : public ::testing::TestWithParam<KeyCase> {};

Value remoteCommand(const char *action, bool fine = false) {
    return Value{{"binding", "b1"}, {"action", action}, {"fine", fine}};
}

TEST_P(RemoteKeyTable, DecodesAndCommands) {
    const KeyCase &c = GetParam();
    RemoteHarness h;
    // Without this update capture is off and the keys in the table would pass through.
    static_cast<void>(h.update(RemoteHarness::wanted()));
    const std::optional<MediaKeyEvent> passed = h.keys->handleEvent(c.event, true);
    EXPECT_EQ(!passed.has_value(), c.consumed);
    if (passed) {
        // A key that is not consumed must come back unchanged, since others still have to handle
        // it.
        EXPECT_EQ(*passed, c.event);
    }
    if (c.command) {
        ASSERT_EQ(h.commands.size(), 1U);
        EXPECT_EQ(h.commands.front(), *c.command);
        EXPECT_EQ(h.keys->commandCount(), 1);
    } else {
        EXPECT_TRUE(h.commands.empty());
    }
}

// The default state 0x0A is a press, and 0x0B is a release. The repeat flag and the modifier flags
// are packed separately from it.
MediaKeyEvent remoteKey(quint16 code, quint8 state = 0x0A, bool repeat = false, quint64 flags = 0) {
    return MediaKeyEvent::pack(code, state, repeat, flags);
}

MediaKeyEvent remoteOtherType() {
    // Starts from the play key, which would be consumed, so the changed type is the only reason
    // for the event to pass. The subtype case below works the same way.
    MediaKeyEvent event = remoteKey(16);
    event.type = 10; // a key-down event, not system-defined
    return event;
}

MediaKeyEvent remoteOtherSubtype() {
    MediaKeyEvent event = remoteKey(16);
    event.subtype = 7;
    return event;
}

// Releases of mapped keys are consumed without a command, so that nobody else sees half of a key
// press. A held volume key keeps stepping, but repeats of mute and play send nothing, as they
// would flip the state back and forth. The case names become test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, RemoteKeyTable,
    ::testing::Values(KeyCase{"volumeUp", remoteKey(0), true, remoteCommand("volumeUp")},
                      KeyCase{"volumeUpRepeat", remoteKey(0, 0x0A, true), true,
                              remoteCommand("volumeUp")},
                      KeyCase{"volumeUpKeyUp", remoteKey(0, 0x0B), true, std::nullopt},
                      KeyCase{"volumeDown", remoteKey(1), true, remoteCommand("volumeDown")},
                      KeyCase{"mute", remoteKey(7), true, remoteCommand("mute")},
                      KeyCase{"muteRepeat", remoteKey(7, 0x0A, true), true, std::nullopt},
                      KeyCase{"play", remoteKey(16), true, remoteCommand("togglePlayPause")},
                      KeyCase{"playRepeat", remoteKey(16, 0x0A, true), true, std::nullopt},
                      KeyCase{"playKeyUp", remoteKey(16, 0x0B), true, std::nullopt},
                      KeyCase{"next", remoteKey(17), true, remoteCommand("next")},
                      KeyCase{"fast", remoteKey(19), true, remoteCommand("next")},
                      KeyCase{"previous", remoteKey(18), true, remoteCommand("previous")},
                      KeyCase{"rewind", remoteKey(20), true, remoteCommand("previous")},
                      KeyCase{"shiftAndOptionIsFine", remoteKey(0, 0x0A, false, kShift | kOption),
                              true, remoteCommand("volumeUp", true)},
                      KeyCase{"optionAloneIsNotFine", remoteKey(0, 0x0A, false, kOption), true,
                              remoteCommand("volumeUp", false)},
                      KeyCase{"unmappedKeyPasses", remoteKey(2), false, std::nullopt},
                      KeyCase{"otherTypePasses", remoteOtherType(), false, std::nullopt},
                      KeyCase{"otherSubtypePasses", remoteOtherSubtype(), false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RemoteMediaKeys, KeysPassWhenCaptureIsNotWantedOrTheProgramIsInactive) {
    RemoteHarness h;
    static_cast<void>(h.update(Value{{"enabled", false}, {"binding", "b1"}}));
    // The second argument says whether the program is active. Here it is, and the key passes
    // because capture is not enabled; two lines on, capture is wanted but the program is inactive.
    EXPECT_TRUE(h.keys->handleEvent(remoteKey(16), true).has_value());
    static_cast<void>(h.update(RemoteHarness::wanted()));
    EXPECT_TRUE(h.keys->handleEvent(remoteKey(16), false).has_value());
    EXPECT_TRUE(h.commands.empty());
    // Through the monitor's handler, the activity is asked at the time.
    h.active = false;
    // No evaluate runs after the change, so the monitor is still started. The key passes only
    // because the handler asks for the activity on each event.
    EXPECT_TRUE(h.monitor->handler(remoteKey(16)).has_value());
    h.active = true;
    EXPECT_FALSE(h.monitor->handler(remoteKey(16)).has_value());
    EXPECT_EQ(h.commands.size(), 1U);
}

TEST(MediaKeyEventFilter, WindowKeysArePackedLikeSystemMediaKeys) {
    struct Case {
        Qt::Key key;
        QEvent::Type type;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        std::optional<MediaKeyEvent> packed;
    };
    // Play and the play/pause toggle share code 16, a release becomes state 0x0B, and Alt is
    // packed as the Option flag. A key that is not a media key gives no event.
    const Case cases[] = {
        {Qt::Key_MediaTogglePlayPause, QEvent::KeyPress, Qt::NoModifier, false, remoteKey(16)},
        {Qt::Key_MediaPlay, QEvent::KeyRelease, Qt::NoModifier, false, remoteKey(16, 0x0B)},
        {Qt::Key_MediaNext, QEvent::KeyPress, Qt::NoModifier, false, remoteKey(17)},
        {Qt::Key_MediaPrevious, QEvent::KeyPress, Qt::NoModifier, false, remoteKey(18)},
        {Qt::Key_VolumeUp, QEvent::KeyPress, Qt::ShiftModifier | Qt::AltModifier, true,
         remoteKey(0, 0x0A, true, kShift | kOption)},
        {Qt::Key_VolumeDown, QEvent::KeyPress, Qt::AltModifier, false,
         remoteKey(1, 0x0A, false, kOption)},
        {Qt::Key_VolumeMute, QEvent::KeyPress, Qt::NoModifier, false, remoteKey(7)},
        {Qt::Key_A, QEvent::KeyPress, Qt::NoModifier, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
        // Compares against events made by remoteKey, so the type, subtype and flags have to match
        // too, not just the code. The key number is printed to show which row failed.
        EXPECT_EQ(mediaKeyEventFrom(event), c.packed) << c.key;
    }
}

} // namespace
} // namespace lirva::host::remote
