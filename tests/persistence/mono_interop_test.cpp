// The .NET runtime's own binary formatter (Debian's mono) as the peer of our reader and writer:
// tests/data/Peer.cs declares the record classes as the .NET side knows them and is compiled
// with mcs into a temporary directory, twice (the classes the game stores, and a variant whose
// day records have no influencer array and whose map record has one more string member).
//   (a) mono writes sample records; we read the same values, and our writer produces the same
//       bytes wherever the sample is something our records can express exactly;
//   (b) we write records; mono reads them and prints their values, which must be ours.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "persistence/nrbf/nrbf.h"
#include "persistence/nrbf/stream_builder.h"
#include "persistence/records.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// What a finished shell command left behind. `status` is 0 only if the command ran and exited with
// 0; otherwise it is the raw value of pclose, or -1 if no shell could be started.
struct Output {
  int status;
  std::string text;
};

// The command's stderr is folded into its stdout, so compiler errors and .NET exceptions end up in
// `text` and can be shown in a failure. It also means that a stray runtime warning would break the
// exact text comparisons below.
Output Shell(const std::string& command) {
  Output out{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  out.status = pclose(pipe);
  return out;
}

// The single quotes keep the shell from splitting a path at spaces or expanding characters in it.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// A file that cannot be opened gives an empty vector, not an exception, so callers check for
// emptiness to notice a sample that was never written.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is flushed and closed when it goes out of scope on return, so a mono process started
// afterwards sees the whole file.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// "identical", or where two byte strings first differ.
std::string Compare(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs) {
  if (ours == theirs) return "identical";
  // If one string is a prefix of the other, the loop stops at the end of the shorter one, and the
  // reported position equals that length.
  size_t i = 0;
  while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) ++i;
  return "first difference at byte " + std::to_string(i) + " (ours " + std::to_string(ours.size()) + " bytes, mono's " +
         std::to_string(theirs.size()) + ")";
}

// ---------------------------------------------------------------------------------------------
// The samples Peer.cs writes.

const std::string kMapName = "Fernh\xC3\xB6llow \xE5\x9C\xB0\xE5\x9B\xB3 \xF0\x9F\x97\xBA";

// These values must stay equal to those in Peer.cs. The second day holds both 64-bit extremes, and
// the days tell an empty influencer array (first day) from a null one (third day), which must not
// be merged.
std::vector<SavedMapDay> SessionDays() {
  return {
      {0, 120, 180, 0, 1, {{1, 2, 0}, {2, 0, 1}}, std::vector<SavedInf>{}},
      {1,
       std::numeric_limits<int64_t>::max(),
       std::numeric_limits<int64_t>::min(),
       -1,
       0,
       {},
       std::vector<SavedInf>{{1, 3}, {2, 0}}},
      {2, 7, 300, 40, 2, {{3, 1, 2}}, std::nullopt},
  };
}

std::vector<MCDay> CompletionDays() {
  return {
      {0, 10, 10, 0, 1, {{1, 0, 0}}, std::vector<MCInf>{}},
      {1, 20, 30, 5, 0, {{1, 0, 1}, {2, 3, 0}}, std::vector<MCInf>{{4, 1}}},
      {2, -7, 23, 9, 2, {}, std::nullopt},
  };
}

// std::string's fill constructor repeats one char only, while the text repeated here, an e with an
// acute accent, takes two bytes in UTF-8.
std::string Repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// `expected` is compared after reading for each sample. `sameBytes` is false where the stream
// holds something a record loses: records keep days by value, for instance, so they cannot say
// that two array entries were one object.
struct MonoSample {
  const char* file;
  StoredRecord expected;
  bool sameBytes;  // our writer must produce mono's bytes exactly
};

// The strings are sized to exercise the length prefix, which carries 7 bits per byte: 200 bytes
// need two prefix bytes, and 20000 two-byte characters, 40000 bytes, need three. The variant
// samples expect nullopt for the influencers, since their day class has no such member.
std::vector<MonoSample> MonoSamples() {
  const auto d = SessionDays();
  const auto c = CompletionDays();
  MCV0 nulls{0, "", 0, std::vector<MCBst>(306), 0};
  // Only entry 5 has a day, which leaves 5 empty entries before it and 300 after it: one stretch
  // that a one-byte run count can hold and one that it cannot.
  nulls.bsts[5].days = {{0, 1, 1, 0, 0, {}, std::vector<MCInf>{}}};
  return {
      {"gamedata.bin", SavedGameDataV0{3, true, 7, false, 2, "MAP_003", 2, true, 0}, true},
      {"gamedata_none.bin",
       SavedGameDataV0{std::numeric_limits<int32_t>::min(), false, std::numeric_limits<int32_t>::max(), true, 0,
                       std::nullopt, 0, false, 1},
       true},
      {"session_none.bin", SavedGameSessionV0{true, std::nullopt, 0}, true},
      {"session.bin", SavedGameSessionV0{false, SavedMap{kMapName, 1, d}, 0}, true},
      {"session_long.bin", SavedGameSessionV0{true, SavedMap{std::string(100, 'a') + std::string(100, 'b'), 0, {}}, 0},
       true},
      {"session_shared.bin", SavedGameSessionV0{true, SavedMap{"MAP_000", 0, {d[0], d[1], d[0]}}, 0}, false},
      {"mcv0.bin", MCV0{2, "MAP_001", 2, {{}, {}, {c}}, 0}, true},
      {"mcv0_long.bin", MCV0{0, Repeat("\xC3\xA9", 20000), 1, {}, 0}, true},
      {"mcv0_empty.bin", MCV0{1, std::nullopt, 0, {}, 0}, true},
      {"mcv0_nobsts.bin", MCV0{1, "MAP_002", 0, {}, 0}, false},
      {"mcv0_nulls.bin", nulls, false},
      {"mcv0_shared.bin", MCV0{0, "MAP_001", 1, {{{c[1]}}, {{c[1], c[1]}}}, 0}, false},
      {"variant_session.bin",
       SavedGameSessionV0{true, SavedMap{"MMM_007", 4, {{0, 5, 5, 0, 1, {{1, 1, 1}}, std::nullopt}}}, 0}, false},
      {"variant_mcv0.bin", MCV0{0, "MAP_007", 4, {{{{0, 1, 2, 3, 4, {}, std::nullopt}}}}, 0}, false},
  };
}

// Records of every shape, for mono to read.
std::vector<std::pair<std::string, StoredRecord>> OurRecords() {
  std::vector<std::pair<std::string, StoredRecord>> out;
  // The samples with `sameBytes` false are included too: here only the values mono prints matter,
  // not how the bytes are laid out.
  for (const MonoSample& s : MonoSamples()) out.emplace_back(std::string("ours_") + s.file, s.expected);
  std::vector<SavedMapDay> many;
  for (int i = 0; i < 40; ++i) {
    // Each day differs, so a swapped or repeated day shows up. For i = 39 the money is 2^39 =
    // 549755813888, past 32 bits, the total is -39, the debt 117 and the shop {39, 4, 0}.
    many.push_back({i, int64_t{1} << (i % 63), -i, i * 3, i % 4, {{i, i % 7, i % 3}}, std::vector<SavedInf>{{i, 1}}});
  }
  // An empty map id here and a missing one in the next record must stay apart: S prints the first
  // as "x:" and the second as "null".
  out.emplace_back("ours_many_days.bin", SavedGameSessionV0{true, SavedMap{"", 3, many}, 0});
  out.emplace_back("ours_empty_map.bin", SavedGameSessionV0{false, SavedMap{std::nullopt, 0, {}}, 0});
  // 16384 is 2^14, the shortest length whose prefix takes three bytes.
  out.emplace_back("ours_long_ascii.bin", SavedGameDataV0{0, false, 0, false, 0, std::string(16384, 'z'), 1, false, 0});
  MCV0 positions{5, "MAP_004", 3, std::vector<MCBst>(260), 0};
  // Only the last of the 260 entries has days, so a reader or writer that miscounts the 259 empty
  // ones before it puts them at the wrong position.
  positions.bsts[259].days = CompletionDays();
  out.emplace_back("ours_positions.bin", positions);
  return out;
}

// The canonical text Peer.cs prints; `variant`: as the class set without influencer arrays sees
// the record.
std::string S(const std::optional<std::string>& s) {
  // The "x:" prefix keeps a null apart from a string that spells it: the text "null" comes out as
  // "x:6e756c6c". Hex also keeps console encodings and line breaks inside strings out of the
  // comparison.
  if (!s) return "null";
  std::string out = "x:";
  static const char* digits = "0123456789abcdef";
  for (const char ch : *s) {
    // char may be signed, and a byte such as 0xC3 would then give a negative index. As uint8_t it
    // splits into 12 and 3, printed as "c3".
    const auto b = static_cast<uint8_t>(ch);
    out += {digits[b >> 4], digits[b & 15]};
  }
  return out;
}
// These are the spellings of .NET's Boolean.ToString.
std::string B(bool b) { return b ? "True" : "False"; }
template <class T>
std::string Infs(const std::optional<std::vector<T>>& infs, bool variant) {
  // Decided before the value is looked at, because a class without the member cannot tell a null
  // array from a filled one.
  if (variant) return "absent";
  return infs ? std::to_string(infs->size()) : "null";
}

// The result is compared with the peer's output as one string, so each space, label and line break
// here has to change together with Peer.cs.
std::string Canonical(const StoredRecord& record, bool variant) {
  std::string o;
  const auto n = [](size_t v) { return std::to_string(v); };
  if (const auto* g = std::get_if<SavedGameDataV0>(&record)) {
    o += "GameData v=" + std::to_string(g->v) + " rzt=" + std::to_string(g->rzt) + " intro=" + B(g->intro) +
         " manualIndex=" + std::to_string(g->manualIndex) + " askR=" + B(g->askR) +
         " nbAskR=" + std::to_string(g->nbAskR) + " idMotM=" + S(g->idMotM) + " mMotM=" + std::to_string(g->mMotM) +
         " notifMotM=" + B(g->notifMotM) + "\n";
    return o;
  }
  if (const auto* s = std::get_if<SavedGameSessionV0>(&record)) {
    o += "Session v=" + std::to_string(s->v) + " p=" + B(s->p) + " lastMap=" + (s->lastMap ? "map" : "null") + "\n";
    // A session without a map is its first line alone; no map or day lines follow.
    if (!s->lastMap) return o;
    o += " map id=" + S(s->lastMap->id) + " m=" + std::to_string(s->lastMap->m) +
         " days=" + n(s->lastMap->days.size()) + "\n";
    for (const SavedMapDay& d : s->lastMap->days) {
      o += "  day index=" + std::to_string(d.index) + " money=" + std::to_string(d.money) +
           " total=" + std::to_string(d.total) + " debt=" + std::to_string(d.debt) +
           " nbFree=" + std::to_string(d.nbFree) + " shops=" + n(d.shops.size()) + " infs=" + Infs(d.infs, variant) +
           "\n";
      for (const SavedShop& sh : d.shops) {
        o += "   shop id=" + std::to_string(sh.id) + " t=" + std::to_string(sh.t) + " up=" + std::to_string(sh.up) +
             "\n";
      }
      if (d.infs && !variant) {
        for (const SavedInf& i : *d.infs) o += "   inf id=" + std::to_string(i.id) + " t=" + std::to_string(i.t) + "\n";
      }
    }
    return o;
  }
  // The last alternative is taken without a test: std::get throws if StoredRecord ever holds a
  // type that none of the branches handles.
  const MCV0& c = std::get<MCV0>(record);
  o += "Completion v=" + std::to_string(c.v) + " rzt=" + std::to_string(c.rzt) + " id=" + S(c.id) +
       " m=" + std::to_string(c.m) + " bsts=" + n(c.bsts.size()) + "\n";
  for (const MCBst& b : c.bsts) {
    // Entries without days get a line as well, so the printed text fixes the position of the ones
    // that have them.
    o += " bst days=" + n(b.days.size()) + "\n";
    for (const MCDay& d : b.days) {
      o += "  day id=" + std::to_string(d.id) + " mon=" + std::to_string(d.mon) + " tot=" + std::to_string(d.tot) +
           " dbt=" + std::to_string(d.dbt) + " nbF=" + std::to_string(d.nbF) + " shps=" + n(d.shps.size()) +
           " infs=" + Infs(d.infs, variant) + "\n";
      for (const MCShp& sh : d.shps) {
        o += "   shop id=" + std::to_string(sh.id) + " t=" + std::to_string(sh.t) + " up=" + std::to_string(sh.up) +
             "\n";
      }
      if (d.infs && !variant) {
        for (const MCInf& i : *d.infs) o += "   inf id=" + std::to_string(i.id) + " t=" + std::to_string(i.t) + "\n";
      }
    }
  }
  return o;
}

// ---------------------------------------------------------------------------------------------

class MonoPeer : public ::testing::Test {
 protected:
  // Runs once before the tests of the suite: compile both peers, then let each write its samples
  // into one shared directory. A failure is only noted in `problem_`, and SetUp turns it into a
  // failure of each test.
  static void SetUpTestSuite() {
    if (Shell("command -v mcs").status != 0 || Shell("command -v mono").status != 0) {
      problem_ =
          "mcs and mono (Debian's mono-mcs and mono-runtime) are not on PATH; scripts/install-deps.sh installs them";
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "qm_mono_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why `pattern` is a mutable string that is
    // read again afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      problem_ = "cannot make a temporary directory";
      return;
    }
    // Set before anything is compiled, so that TearDownTestSuite also removes the directory when a
    // later step here fails.
    dir_ = pattern;
    const fs::path source = fs::path(QM_TEST_DATA_DIR) / "Peer.cs";
    for (const char* build : {"full", "variant"}) {
      fs::create_directories(dir_ / build);
      const std::string define = std::string(build) == "variant" ? "-define:VARIANT " : "";
      // Both builds need the same file name, because the formatter stores the assembly's name in
      // the stream and looks classes up by it. Separate directories keep them from overwriting
      // each other.
      const Output compiled =
          Shell("mcs " + define + "-out:" + Quote(dir_ / build / "Assembly-CSharp.exe") + " " + Quote(source));
      if (compiled.status != 0) {
        problem_ = "mcs could not compile " + source.string() + ":\n" + compiled.text;
        return;
      }
    }
    fs::create_directories(dir_ / "mono");
    for (const char* build : {"full", "variant"}) {
      const Output wrote = Peer(build, "write " + Quote(dir_ / "mono"));
      if (wrote.status != 0) {
        problem_ = std::string("the ") + build + " peer could not write its samples:\n" + wrote.text;
        return;
      }
    }
  }

  static void TearDownTestSuite() {
    // `dir_` is still empty if the setup stopped before making the directory, and then there is
    // nothing to remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running. A machine without mono therefore
    // fails these tests and does not skip them.
    if (!problem_.empty()) GTEST_FAIL() << problem_;
  }

  // `args` reaches the shell as it is, so callers pass paths through Quote. It begins with the
  // peer's command: write, read or check.
  static Output Peer(const char* build, const std::string& args) {
    return Shell("mono " + Quote(dir_ / build / "Assembly-CSharp.exe") + " " + args);
  }

  static inline fs::path dir_;
  static inline std::string problem_;
};

TEST_F(MonoPeer, WeReadWhatMonoWroteAndWriteTheSameBytes) {
  for (const MonoSample& s : MonoSamples()) {
    SCOPED_TRACE(s.file);
    const std::vector<uint8_t> bytes = ReadFile(dir_ / "mono" / s.file);
    // Gives a missing sample its own failure, before the reader is handed an empty stream.
    ASSERT_FALSE(bytes.empty());
    StoredRecord read;
    ASSERT_NO_THROW(read = FromBinary(bytes));
    EXPECT_TRUE(read == s.expected) << ToJson(read);
    if (s.sameBytes) {
      EXPECT_EQ(Compare(ToBinary(s.expected), bytes), "identical");
    }
    // Through the object graph alone (shared objects, null runs, ClassWithId and all), our
    // writer gives back mono's bytes for every sample.
    EXPECT_EQ(Compare(nrbf::Write(nrbf::Read(bytes)), bytes), "identical");
  }
}

TEST_F(MonoPeer, MonoReadsWhatWeWrote) {
  const fs::path ours = dir_ / "ours";
  fs::create_directories(ours);
  std::string files;
  std::string expected;
  std::string expectedByVariant;
  for (const auto& [name, record] : OurRecords()) {
    WriteFile(ours / name, ToBinary(record));
    files += " " + Quote(ours / name);
    // The peer prints the files in the order of its arguments, so both expected texts are built in
    // the same loop as the argument list.
    expected += "== " + name + "\n" + Canonical(record, false);
    expectedByVariant += "== " + name + "\n" + Canonical(record, true);
  }
  const Output full = Peer("full", "read" + files);
  ASSERT_EQ(full.status, 0) << full.text;
  EXPECT_EQ(full.text, expected);
  // A reader whose classes lack the influencer arrays ignores them, as ours ignores members it
  // does not know.
  const Output variant = Peer("variant", "read" + files);
  ASSERT_EQ(variant.status, 0) << variant.text;
  EXPECT_EQ(variant.text, expectedByVariant);
}

TEST_F(MonoPeer, WeRefuseWhatMonoRefuses) {
  // Streams at the edges of what an array's lengths and a ClassWithId's metadata may be.
  using nrbf::testing::Stream;
  // Writes a BinaryArray record (7) with id 1 and the rectangular kind (2), then rank, lengths and
  // the element type Int32 (0, 8). No elements follow, since each case below has a length of 0.
  const auto rectangular = [](std::initializer_list<int32_t> lengths) {
    Stream s;
    s.header().u8(7).i32(1).u8(2).i32(static_cast<int32_t>(lengths.size()));
    for (const int32_t length : lengths) s.i32(length);
    return s.u8(0).u8(8).end();
  };
  // An array of three shops: a class record, a ClassWithId with its metadata, and a ClassWithId
  // with the metadata of `thirdMetadata`.
  const auto shops = [](int32_t thirdMetadata) {
    // The objects get ids 3, 4 and 5. With `thirdMetadata` 3 the last one names the class record
    // and is readable; with 4 it names the ClassWithId before it, which carries no metadata of its
    // own.
    Stream s;
    s.header().library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    s.classArray(1, 3, "MCV0+Shp").intClass(3, "MCV0+Shp", {"id", "t", "up"}).i32(1).i32(0).i32(0);
    s.u8(1).i32(4).i32(3).i32(2).i32(0).i32(1);
    return s.u8(1).i32(5).i32(thirdMetadata).i32(3).i32(1).i32(2).end();
  };
  struct Case {
    const char* file;
    Stream stream;
    bool reads;
  };
  // The first and third cases lie on either side of the limit: 65535 * 65537 is 4294967295,
  // exactly 2^32-1, while 65536 * 65536 is one more. A 0 in front keeps the product at 0 whatever
  // follows.
  const Case cases[] = {
      {"rect_65535_65537_0.bin", rectangular({65535, 65537, 0}), true},
      {"rect_0_max_max.bin", rectangular({0, 0x7FFFFFFF, 0x7FFFFFFF}), true},
      {"rect_65536_65536_0.bin", rectangular({65536, 65536, 0}), false},
      {"rect_max_max_max_0.bin", rectangular({0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0}), false},
      // Six nulls for a Jagged array of lengths 2 and 3: the .NET reader takes only the first.
      {"jagged_2_3.bin", Stream().header().u8(7).i32(1).u8(1).i32(2).i32(2).i32(3).u8(7).u8(8).u8s({13, 6}).end(),
       false},
      {"classwithid_of_a_class.bin", shops(3), true},
      {"classwithid_of_a_classwithid.bin", shops(4), false},
  };
  const fs::path dir = dir_ / "edges";
  fs::create_directories(dir);
  std::string files;
  for (const Case& c : cases) {
    WriteFile(dir / c.file, c.stream.bytes);
    files += " " + Quote(dir / c.file);
    bool weRead = true;
    try {
      nrbf::Read(c.stream.bytes);
    } catch (const nrbf::FormatError&) {
      weRead = false;
    }
    EXPECT_EQ(weRead, c.reads) << c.file;
  }
  const Output checked = Peer("full", "check" + files);
  // A refused stream is an ordinary answer of "check", so the exit status must be 0 even though
  // some files are refused.
  ASSERT_EQ(checked.status, 0) << checked.text;
  for (const Case& c : cases) {
    // An accepted file's line ends right after "read". A refusal is matched only up to its second
    // colon, as the reason that follows is the runtime's own wording.
    const std::string verdict = std::string(c.file) + (c.reads ? ": read\n" : ": refused: ");
    EXPECT_NE(checked.text.find(verdict), std::string::npos) << verdict << " not in:\n" << checked.text;
  }
}

}  // namespace
}  // namespace qm
