// F1 help: the topic's record read from its offset of CVRUN.HLP into the window, the keys
// that leave it, no help inside help, the message when the file is nowhere, the file found
// along the search directories with the current directory left alone, and reads past the end.
#include "ui/help_window.h"

#include <gtest/gtest.h>

#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/help_file.h"
#include "ui/dialog_fixture.h"

namespace cv::test {
namespace {

// A help file whose topic t has the lines "topic t line 1" ... "topic t line 21".
std::string NumberedHelpFile(int topics) {
  std::vector<std::string> records;
  for (int t = 1; t <= topics; ++t) {
    std::vector<std::string> lines;
    for (int l = 1; l <= kHelpLines; ++l)
      lines.push_back("topic " + std::to_string(t) + " line " + std::to_string(l));
    std::string error;
    records.push_back(HelpTopicRecord(lines, error));
  }
  return HelpFileBytes(records);
}

class HelpWindowTest : public DialogTest {
 protected:
  HelpWindowTest() {
    fs.MakeDir("/work");
    fs.MakeDir("/opt");
    fs.ChangeDir("/work");
    dialog.keys.showHelp = [this] {
      ++shown;
      ShowHelp(dialog, io, directories);
    };
  }
  // F1 as a screen would get it: through the key reader, until a key it delivers.
  KeyCode PressF1(std::initializer_list<KeyCode> keysInHelp, int topic) {
    dialog.helpTopic = topic;
    console.Keys({key::F1}).Keys(keysInHelp).Keys({key::Char('x')});
    return dialog.GetKey();
  }
  // The window's rows as read at the first key inside help.
  void RecordWindow() {
    console.onRead = [this](const Screen& s) {
      if (!window.empty() || !dialog.keys.helpActive) return;
      for (int row = 2; row <= 22; ++row) window.push_back(s.RowText(row).substr(20));
      topicInHelp = dialog.helpTopic;
    };
  }
  static std::string Line(const std::string& text) {
    std::string l = text;
    l.resize(60, ' ');
    return l;
  }

  MemoryFileSystem fs;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io{fs, flags, handler};
  std::vector<std::string> directories;
  std::vector<std::string> window;
  int shown = 0;
  int topicInHelp = -1;
};

TEST_F(HelpWindowTest, TheTopicIsReadFromItsOffset) {
  EXPECT_EQ(HelpTopicOffset(1), 0u);
  EXPECT_EQ(HelpTopicOffset(43), 54684u);
  fs.PutFile("/work/CVRUN.HLP", NumberedHelpFile(43));
  for (int topic : {1, 43}) {
    window.clear();
    RecordWindow();
    EXPECT_EQ(PressF1({key::Esc}, topic), key::Char('x'));
    ASSERT_EQ(window.size(), 21u);
    const std::string t = std::to_string(topic);
    EXPECT_EQ(window[0], Line("topic " + t + " line 1"));
    EXPECT_EQ(window[20], Line("topic " + t + " line 21"));
  }
}

TEST_F(HelpWindowTest, TheWindowIsShownInItsAttributesAndPutBack) {
  fs.PutFile("/work/CVRUN.HLP", NumberedHelpFile(2));
  screen.PutText(attr::Text, 22, 0, std::string(80, 'o'));
  screen.PutText(attr::Bright, 23, 0, "message");
  const std::string before22 = screen.RowText(22), before23 = screen.RowText(23);
  bool attrs = false;
  console.onRead = [&](const Screen& s) {
    if (attrs || !dialog.keys.helpActive) return;
    attrs = s.At(2, 20).attr == 7 && s.At(2, 79).attr == 7 && s.At(22, 43).attr == 7 &&
            s.At(22, 44).attr == 15 && s.At(22, 75).attr == 15 && s.At(22, 76).attr == 7 &&
            s.At(22, 19).attr == attr::Text;
  };
  PressF1({key::Esc}, 2);
  EXPECT_TRUE(attrs);
  EXPECT_EQ(screen.RowText(22), before22);
  EXPECT_EQ(screen.RowText(23), before23);
  EXPECT_EQ(dialog.helpTopic, 2);
}

TEST_F(HelpWindowTest, EscEnterAndGreyPlusLeaveAndF1InsideDoesNothing) {
  fs.PutFile("/work/CVRUN.HLP", NumberedHelpFile(3));
  for (KeyCode leave : {key::Esc, key::Enter, key::GreyPlus}) {
    shown = 0;
    RecordWindow();
    EXPECT_EQ(PressF1({key::F1, key::Char('a'), key::F1, leave}, 3), key::Char('x'));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(topicInHelp, 0);
    EXPECT_EQ(dialog.helpTopic, 3);
    EXPECT_EQ(console.keysLeft(), 0u);
  }
}

TEST_F(HelpWindowTest, TopicZeroShowsNothing) {
  fs.PutFile("/work/CVRUN.HLP", NumberedHelpFile(1));
  EXPECT_EQ(PressF1({}, 0), key::Char('x'));
  EXPECT_EQ(console.reads, 2);  // F1 and the key after it
}

TEST_F(HelpWindowTest, AMissingHelpFileShowsTheTwoLineMessage) {
  directories = {"/opt", "/nowhere"};
  RecordWindow();
  PressF1({key::Esc}, 4);
  ASSERT_EQ(window.size(), 21u);
  EXPECT_EQ(window[8], Line(" " + std::string(kHelpNotFoundLine1)));
  EXPECT_EQ(window[10], Line(" " + std::string(kHelpNotFoundLine2)));
  EXPECT_EQ(window[9], Line(""));
  EXPECT_FALSE(flags.failCriticalErrors);
}

TEST_F(HelpWindowTest, TheFileFoundAlongTheDirectoriesIsShownAndTheDirectoryStays) {
  fs.MakeDir("/opt/bin");
  fs.PutFile("/opt/bin/cvrun.hlp", NumberedHelpFile(5));  // looked up without regard to case
  directories = HelpDirectories("/nowhere", "/opt::/opt/bin:/usr/bin");
  EXPECT_EQ(directories,
            (std::vector<std::string>{"/nowhere", "/opt", "/opt/bin", "/usr/bin"}));
  RecordWindow();
  PressF1({key::Esc}, 5);
  ASSERT_EQ(window.size(), 21u);
  EXPECT_EQ(window[0], Line("topic 5 line 1"));
  EXPECT_EQ(fs.CurrentDir(), "/work");
}

TEST_F(HelpWindowTest, ATopicPastTheEndShowsWhatTheReadsDeliver) {
  // Topic 2 cut in the middle of its third line; topic 3 not there at all.
  const std::string file = NumberedHelpFile(2);
  fs.PutFile("/work/CVRUN.HLP", file.substr(0, kHelpRecordBytes + 2 * kHelpLineBytes + 10));
  RecordWindow();
  PressF1({key::Esc}, 2);
  ASSERT_EQ(window.size(), 21u);
  EXPECT_EQ(window[1], Line("topic 2 line 2"));
  EXPECT_EQ(window[2], Line("topic 2 li"));
  EXPECT_EQ(window[3], Line(""));
  window.clear();
  RecordWindow();
  PressF1({key::Esc}, 3);
  EXPECT_EQ(window, std::vector<std::string>(21, Line("")));
}

}  // namespace
}  // namespace cv::test
