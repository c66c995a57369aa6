// A `libinput record` file of a device whose name holds control characters or bytes that
// are not UTF-8 stays valid YAML and reads back.
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "tools/touch/guided_session_support.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/record/recorder.h"
#include "tools/touch/record/recording.h"

namespace touchtool {
namespace {

TEST(YamlNames, AnyDeviceNameReadsBack) {
  const struct {
    std::string name, readBack;
  } cases[] = {
      {"plain", "plain"},
      {"quote \" and \\ back", "quote \" and \\ back"},
      {"bell\x07 and\nnewline", "bell\x07 and\nnewline"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      // A byte that is not UTF-8 comes back as the character of its number.
      {"bad \xff byte", "bad \xc3\xbf byte"},
  };
  testing_support::TestDirs dirs;
  for (const auto& c : cases) {
    DeviceInfo device = guided::GuidedDevice();
    device.name = c.name;
    const std::string path = dirs.root() + "/names.yml";
    std::string error;
    std::unique_ptr<Recorder> recorder = MakeRecorder(path, RecordFormat::kLibinputYaml, &error);
    ASSERT_TRUE(recorder) << error;
    {
      const EventObservers observers{recorder.get()};
      const ObservedSource source(observers, device);
    }
    ASSERT_TRUE(recorder->Close(&error)) << error;
    Recording recording;
    ASSERT_TRUE(OpenRecording(path, "", -1, &recording, &error)) << c.name << ": " << error;
    EXPECT_EQ(recording.device.name, c.readBack);
  }
}

}  // namespace
}  // namespace touchtool
