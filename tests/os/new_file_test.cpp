// Whole files replacing others: what stood at the name goes only when the new file is
// complete, a link there is replaced rather than written through, and nothing is left
// behind; by path (replace_file) and as one entry of a folder held open (NewFile started in
// the folder's descriptor).

#include "os/new_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "os/unique_fd.h"
#include "os/write_all.h"
#include "support/test_machine.h"

namespace os {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// By path (replace_file), or in the folder's descriptor, unnamed or (as on a file system
// without unnamed files) under a temporary name; or in two steps (finish_hidden, then
// put_in_place), as files that are to appear together are.
struct Way {
  const char* what;
  bool in_folder;
  bool unnamed;
  bool two_steps = false;
};
constexpr Way kWays[] = {
    {"by path", false, true},
    {"in the folder, unnamed", true, true},
    {"in the folder, under a temporary name", true, false},
    {"by path, in two steps", false, true, true},
    {"by path, in two steps, under a temporary name", false, false, true},
};

TEST(replace_file, ReplacesWholeAndLeavesNothingBehind) {
  enum class Before { kNothing, kFile, kLink, kStaleHiddenName };
  struct Case {
    const char* what;
    Before before;
  };
  const Case cases[] = {
      {"a new name", Before::kNothing},
      {"an old file", Before::kFile},
      {"a link to a file elsewhere", Before::kLink},
      {"a stale hidden name of the first try", Before::kStaleHiddenName},
  };
  for (const Case& c : cases) {
    for (const Way& way : kWays) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(way.what);
      vxtest::TempDir dir;
      const fs::path folder = dir.path() / "out";
      const fs::path elsewhere = dir.path() / "elsewhere";
      fs::create_directory(folder);
      dir.write("elsewhere", std::vector<uint8_t>{'o', 'l', 'd'});
      const fs::path target = folder / "file.bin";
      std::vector<std::string> expected_names = {"file.bin"};
      switch (c.before) {
        case Before::kNothing:
          break;
        case Before::kFile:
          fs::copy_file(elsewhere, target);
          break;
        case Before::kLink:
          fs::create_symlink(elsewhere, target);
          break;
        case Before::kStaleHiddenName: {
          const fs::path stale = hidden_name_beside(target, "tmp", 0);
          fs::create_symlink(elsewhere, stale);
          expected_names.insert(expected_names.begin(), stale.filename().string());
          break;
        }
      }
      const std::vector<uint8_t> bytes = {'n', 'e', 'w', 0, 1, 2};
      if (way.in_folder) {
        const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        NewFile file;
        // One entry only: nothing named through the folder leaves it.
        for (const char* refused : {"../file.bin", "sub/file.bin", "..", ""}) {
          EXPECT_FALSE(file.start(fd.get(), refused, 0666)) << refused;
          EXPECT_EQ(errno, EINVAL) << refused;
        }
        ASSERT_TRUE(file.start(fd.get(), "file.bin", 0666, way.unnamed));
        ASSERT_EQ(write_all(file.fd(), bytes), 0);
        ASSERT_EQ(file.finish_replacing(), 0);
      } else if (way.two_steps) {
        const std::vector<std::string> names_before = names_in(folder);
        const fs::file_type type_before = fs::symlink_status(target).type();
        // Complete under its hidden name, then abandoned: nothing is left, nothing changed.
        for (bool put : {false, true}) {
          NewFile file;
          ASSERT_TRUE(file.start(target, 0666, way.unnamed));
          ASSERT_EQ(write_all(file.fd(), bytes), 0);
          ASSERT_EQ(file.finish_hidden(), 0);
          EXPECT_TRUE(file.waiting());
          EXPECT_EQ(names_in(folder).size(), names_before.size() + 1);
          EXPECT_EQ(fs::symlink_status(target).type(), type_before);
          if (put) {
            ASSERT_EQ(file.put_in_place(), 0);
          } else {
            file.abandon();
            EXPECT_EQ(names_in(folder), names_before);
            EXPECT_EQ(file.put_in_place(), EBADF);
          }
        }
      } else {
        ASSERT_EQ(replace_file(target, bytes), 0);
      }
      EXPECT_EQ(dir.read("out/file.bin"), bytes);
      EXPECT_FALSE(fs::is_symlink(target));
      EXPECT_EQ(dir.read("elsewhere"), (std::vector<uint8_t>{'o', 'l', 'd'}));
      EXPECT_EQ(names_in(folder), expected_names);
    }
  }
}

TEST(replace_file, AFolderThatIsNotThereIsTheError) {
  vxtest::TempDir dir;
  const std::vector<uint8_t> bytes = {1};
  EXPECT_EQ(replace_file(dir.path() / "missing" / "file.bin", bytes), ENOENT);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

}  // namespace
}  // namespace os
