// The hook that hands each audio sink put into a bin the player's slaving
// (SinkSkewSlaving): a real PulseAudio sink of GStreamer's, in a bin of
// its own; an element that is no audio sink is left as it is.
#include "host/preview/audio_sink_slaving.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <string>

namespace lirva::host::preview {
namespace {

std::string slaveMethodOf(GstElement *sink) {
    auto *property = g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "slave-method");
    if (property == nullptr || !G_IS_PARAM_SPEC_ENUM(property)) {
        return {};
    }
    int method = -1;
    g_object_get(sink, "slave-method", &method, nullptr);
    const GEnumValue *value = g_enum_get_value(G_PARAM_SPEC_ENUM(property)->enum_class, method);
    return value != nullptr ? value->value_nick : std::string();
}

TEST(AudioSinkSlavingTest, AnAudioSinkPutIntoABinSlavesByThePlayersSlaving) {
    ASSERT_TRUE(slaveAudioSinksToThePipelineClock());
    GstElement *bin = gst_bin_new(nullptr);
    GstElement *sink = gst_element_factory_make("pulsesink", nullptr);
    GstElement *other = gst_element_factory_make("fakesink", nullptr);
    ASSERT_NE(sink, nullptr) << "GStreamer's PulseAudio sink (scripts/bootstrap installs it)";
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(slaveMethodOf(sink), "skew");
    const int before = audioSinksSlaved();
    ASSERT_TRUE(gst_bin_add(GST_BIN(bin), sink));
    ASSERT_TRUE(gst_bin_add(GST_BIN(bin), other));
    EXPECT_EQ(slaveMethodOf(sink), "custom");
    EXPECT_EQ(audioSinksSlaved(), before + 1);
    // Installed once: asked again, it neither fails nor hands a sink over
    // twice.
    EXPECT_TRUE(slaveAudioSinksToThePipelineClock());
    gst_object_ref(sink);
    ASSERT_TRUE(gst_bin_remove(GST_BIN(bin), sink));
    GstElement *again = gst_bin_new(nullptr);
    ASSERT_TRUE(gst_bin_add(GST_BIN(again), sink));
    gst_object_unref(sink);
    EXPECT_EQ(audioSinksSlaved(), before + 1);
    gst_object_unref(again);
    gst_object_unref(bin);
}

} // namespace
} // namespace lirva::host::preview
