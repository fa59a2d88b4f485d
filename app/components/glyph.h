#pragma once

#include <QtCore/QString>

#include <vector>

namespace lirva::app::components {

// The glyphs views draw. All but the two artist glyphs come from the icon
// set through glyph_table.tsv; the artist glyphs are painted.
enum class Glyph {
    clear,
    back,
    forward,
    home,
    rotate,
    info,
    filter,
    search,
    searchOff,
    link,
    group,
    wifiOff,
    error,
    checkCircle,
    notifications,
    musicNote,
    queueMusic,
    settings,
    share,
    copy,
    favorite,
    thumbUp,
    thumbDown,
    person,
    family,
    devices,
    darkMode,
    language,
    play,
    radio,
    album,
    lock,
    logout,
    add,
    mail,
    shuffle,
    history,
    explicitMark,
    brandMark,
    // The navigation frame's destinations.
    playCircle,
    playCircleFill,
    cellTower,
    newspaper,
    newspaperFill,
    notificationsFill,
    libraryMusic,
    libraryMusicFill,
    playlistImport,
    musicNotes,
    barChart,
    barChartFill,
    schedule,
    scheduleFill,
    thumbDownFill,
    desktop,
    desktopFill,
    settingsFill,
    groupFill,
    friends,
    friendsFill,
    personAdd,
    personAddFill,
    star,
    starFill,
    chevronDown,
    // Play controls, swipe actions and song marks.
    skipNext,
    skipPrevious,
    pause,
    wand,
    check,
    minusCircle,
    // The first-run and sign-in screens.
    gift,
    openInNew,
    chevronUp,
    arrowForward,
    arrowBack,
    // Now playing: endless play, repeat, shared listening.
    loop,
    repeat,
    repeatOne,
    headphones,
    cloud,
    touchApp,
    // Shared listening: a broadcast (this computer shares its playback).
    sensors,
    // Painted: a person badge with a star (follow) or an x mark (unfollow).
    followArtist,
    unfollowArtist,
    // The output volume and the mini player.
    volumeUp,
    volumeOff,
    refresh,
    openInFull,
    // A playlist owner's artists: the user's like and dislike of each.
    personCheck,
    personCancel,
    // Shared listening: what kind of device a session runs on, and steering
    // playback elsewhere.
    remoteControl,
    phoneIphone,
    phoneAndroid,
    // Shared listening: managing invitations and the connection history.
    edit,
    trash,
    block,
    linkOff,
    historyOff,
    lockPerson,
    accountCircle,
    addLink,
    tag,
    login,
    // The account's own devices: this computer not reachable, and devices
    // that need an account.
    cloudOff,
    lockDevice,
    // Shared listening: a session to start (cast) and one this computer is
    // in (cast connected).
    cast,
    castConnected,
};

// The glyph's name in the glyph table and its resource.
[[nodiscard]] QString glyphName(Glyph glyph);
[[nodiscard]] QString glyphResource(Glyph glyph);
[[nodiscard]] const std::vector<Glyph> &allGlyphs();

} // namespace lirva::app::components
