// The record beside a recovery copy: it reads back what was written, whatever the story's path
// holds; damaged records and records of a later version are told apart; and which editor
// processes still run is told by process id, start time and boot together.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "editor/RecoveryRecord.h"
#include "tests/editor/EditorFixtures.h"

namespace {

namespace fs = std::filesystem;
using editor::ParseRecoveryRecord;
using editor::ProcessIdentity;
using editor::RecordProblem;
using editor::RecoveryRecord;

RecoveryRecord Sample() {
  RecoveryRecord record;
  record.story = fs::path("/home/a/お話 %41\n2.varirer");
  record.written = 1765728000;
  record.writer = {4242, 987654321, "5f2b-boot"};
  return record;
}

TEST(RecoveryRecord, ReadsBackWhatWasWrittenForSavedAndUntitledStories) {
  for (const bool untitled : {false, true}) {
    RecoveryRecord record = Sample();
    if (untitled) record.story.reset();
    const auto parsed = ParseRecoveryRecord(editor::FormatRecoveryRecord(record));
    ASSERT_EQ(parsed.problem, RecordProblem::None) << parsed.reason;
    EXPECT_EQ(parsed.record.story, record.story);
    EXPECT_EQ(parsed.record.written, record.written);
    EXPECT_EQ(parsed.record.writer, record.writer);
  }
  // One line a key: the newline in the path does not break the record.
  const std::string text = editor::FormatRecoveryRecord(Sample());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
}

TEST(RecoveryRecord, DamagedAndNewerRecordsAreToldApart) {
  const std::string good = editor::FormatRecoveryRecord(Sample());
  const std::string head = "varirer-recovery 1\n";
  const std::string rest = good.substr(head.size());
  const struct {
    const char* what;
    std::string text;
    RecordProblem problem;
  } cases[] = {
      {"empty", "", RecordProblem::Damaged},
      {"another file", "PK\x03\x04 binary\n", RecordProblem::Damaged},
      {"cut inside a line", good.substr(0, good.size() - 3), RecordProblem::Damaged},
      {"cut after a line", good.substr(0, good.find("pid")), RecordProblem::Damaged},
      {"a key twice", good + "pid 1\n", RecordProblem::Damaged},
      {"an unknown key", good + "colour red\n", RecordProblem::Damaged},
      {"a relative story", head + "story a.varirer\n" + rest.substr(rest.find("written")),
       RecordProblem::Damaged},
      {"a bad escape", head + "story /a%4\n" + rest.substr(rest.find("written")),
       RecordProblem::Damaged},
      {"a negative pid", head + "untitled\nwritten 1\npid -5\nstart 1\nboot b\n",
       RecordProblem::Damaged},
      {"a pid beyond any", head + "untitled\nwritten 1\npid 99999999999\nstart 1\nboot b\n",
       RecordProblem::Damaged},
      {"no format number", "varirer-recovery x\n" + rest, RecordProblem::Damaged},
      {"too large", good + std::string(editor::kRecordBudget, 'x') + "\n", RecordProblem::Damaged},
      {"a later format", "varirer-recovery 2\nsomething new\npid 7\n", RecordProblem::Newer},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseRecoveryRecord(c.text);
    EXPECT_EQ(parsed.problem, c.problem) << c.what;
    EXPECT_FALSE(parsed.reason.empty()) << c.what;
  }
  // A later editor's identity is still read, so that its copy is left alone while it runs.
  EXPECT_EQ(ParseRecoveryRecord("varirer-recovery 9\npid 7\nstart 8\nboot b\n").record.writer,
            (ProcessIdentity{7, 8, "b"}));
}

// A process table of its own: /proc/sys/kernel/random/boot_id and /proc/PID/stat.
class FakeProc {
 public:
  FakeProc() : folder_("recovery-proc") {
    fs::create_directories(Path() / "sys" / "kernel" / "random");
    std::ofstream(Path() / "sys" / "kernel" / "random" / "boot_id") << "boot-a\n";
  }
  const fs::path& Path() const { return folder_.Path(); }
  void Process(int pid, const std::string& command, unsigned long start) {
    fs::create_directories(Path() / std::to_string(pid));
    std::ofstream(Path() / std::to_string(pid) / "stat")
        << pid << " (" << command << ") S 1 1 1 0 -1 4194560 100 0 0 0 5 1 0 0 20 0 1 0 " << start
        << " 1000 100 18446744073709551615\n";
  }

 private:
  editortest::ScratchFolder folder_;
};

TEST(RecoveryRecord, AnEditorRunsOnlyWithTheSameIdStartAndBoot) {
  FakeProc proc;
  proc.Process(100, "Varirer", 5000);
  proc.Process(200, "odd) name (x", 6000);  // a command name with parentheses and spaces
  const struct {
    ProcessIdentity process;
    bool runs;
  } cases[] = {
      {{100, 5000, "boot-a"}, true},  {{200, 6000, "boot-a"}, true},
      {{100, 5001, "boot-a"}, false},  // the id was given to a later process
      {{100, 5000, "boot-b"}, false},  // a process of an earlier boot
      {{300, 5000, "boot-a"}, false},  // no such process
      {{0, 0, "boot-a"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editor::ProcessRuns(c.process, proc.Path()), c.runs)
        << c.process.pid << " " << c.process.start << " " << c.process.boot;
  }
}

TEST(RecoveryRecord, ThisProcessRunsAndAChildThatEndedDoesNot) {
  const ProcessIdentity self = editor::CurrentProcess();
  EXPECT_GT(self.start, 0u);
  EXPECT_FALSE(self.boot.empty());
  EXPECT_TRUE(editor::ProcessRuns(self));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  // The child's identity while it runs, read as another editor would read it.
  ProcessIdentity other = self;
  other.pid = child;
  std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  other.start = std::stoull(field);
  EXPECT_TRUE(editor::ProcessRuns(other));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(editor::ProcessRuns(other));
}

}  // namespace
