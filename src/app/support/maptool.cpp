// quillmark-maptool: lays out the entry-point and influencer links of a map scene from its paths
// and locations, writes the scene with them, and checks scenes against their stored links and the
// catalogue.
//
// Contents:
//   Layout        the links of the paths
//   Writing JSON  the scene with its layout
//   Commands      link and check

#include "app/support/maptool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <ostream>
#include <string_view>
#include <system_error>
#include <utility>

#include "config/catalogue.h"
#include "config/loaders.h"
#include "simulation/data_helper.h"

namespace qm::maptool {

using json::DataError;
using json::Document;
using json::Value;

namespace {

constexpr std::string_view kUsage =
    "usage: quillmark-maptool link SCENE.json [-o OUT.json] | quillmark-maptool check SCENE.json [--assets DIR]";

// ---------------------------------------------------------------------------------------------
// Layout

struct Projection {
  float distance = -1.0f;  // to the entry point; -1 when the segment does not take it
  Vec2 closest;
  bool vertical = true;
};

// Tries the vertical projection first and the horizontal one only when the vertical gives a
// negative distance. A vertical hit is therefore kept even where the horizontal one would be
// shorter. If both fail, the distance stays negative, which ComputeLayout takes as no hit.
Projection ProjectOnSegment(Vec2 a, Vec2 b, Vec2 point) {
  Projection p;
  p.distance = DataHelper::DistanceFromSegmentToProjectedPoint(a, b, point, true, p.closest, true);
  if (p.distance < 0.0f) {
    p.vertical = false;
    p.distance = DataHelper::DistanceFromSegmentToProjectedPoint(a, b, point, false, p.closest, true);
  }
  return p;
}

// Orders links by their position along the path: (segment 1, 0.5), (0, 3), (0, 1) becomes (0, 1),
// (0, 3), (1, 0.5). The sort is stable, so links at the same place keep the order in which they
// were added. CompareLinks goes by position and needs this order to be repeatable.
template <class Link>
void SortLinks(std::vector<Link>& links) {
  std::stable_sort(links.begin(), links.end(), [](const Link& x, const Link& y) {
    if (x.segmentIndex != y.segmentIndex) return x.segmentIndex < y.segmentIndex;
    return x.distance < y.distance;
  });
}

std::string Describe(const EntryPointLinkData& link) {
  return "entry point " + std::to_string(link.entryPoint) + " on segment " + std::to_string(link.segmentIndex) +
         " at " + load::Num(link.distance) + (link.projectVertically ? " (vertical)" : " (horizontal)");
}

std::string Describe(const InfluencerLinkData& link) {
  return "influencer location " + std::to_string(link.influencerLocation) + " on segment " +
         std::to_string(link.segmentIndex) + " at " + load::Num(link.distance);
}

// Indices and direction must match exactly. Only the distance has a tolerance, since a stored one
// has been through decimal text.
bool Same(const EntryPointLinkData& x, const EntryPointLinkData& y) {
  return x.entryPoint == y.entryPoint && x.segmentIndex == y.segmentIndex &&
         x.projectVertically == y.projectVertically && std::fabs(x.distance - y.distance) <= kSceneLayoutTolerance;
}

bool Same(const InfluencerLinkData& x, const InfluencerLinkData& y) {
  return x.influencerLocation == y.influencerLocation && x.segmentIndex == y.segmentIndex &&
         std::fabs(x.distance - y.distance) <= kSceneLayoutTolerance;
}

// The first difference between stored and computed links of one kind, if any.
template <class Link>
void CompareLinks(const std::vector<Link>& stored, const std::vector<Link>& computed, const std::string& at,
                  std::vector<std::string>& problems) {
  // Differing counts end the comparison here, as pairing the links by index would run past the
  // shorter list. The message shows up to four computed links: with six, the first four and then
  // "...".
  if (stored.size() != computed.size()) {
    std::string listed;
    constexpr std::size_t kListed = 4;
    for (std::size_t i = 0; i < computed.size() && i < kListed; ++i)
      listed += (i == 0 ? ": " : "; ") + Describe(computed[i]);
    if (computed.size() > kListed) listed += "; ...";
    problems.push_back(at + ": " + load::Count(stored.size(), "link is stored", "links are stored") +
                       ", but the layout gives " + std::to_string(computed.size()) + listed);
    return;
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // Stops at the first mismatch, because one shifted link usually makes those after it differ
    // too. The index is appended to the location, as in /paths/2/entryPointLinks/0.
    if (!Same(stored[i], computed[i])) {
      problems.push_back(at + "/" + std::to_string(i) + ": stored " + Describe(stored[i]) + ", but the layout gives " +
                         Describe(computed[i]));
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Writing JSON

// A JSON value being written: the input's values, with the path layouts put in.
struct Node {
  // The kind decides which fields count: scalar for Scalar, items for Array, items and keys for
  // Object. In an object keys[i] names items[i], so the two vectors must grow together.
  enum class Kind { Scalar, Array, Object };
  Kind kind = Kind::Scalar;
  std::string scalar;             // encoded JSON text
  std::vector<Node> items;        // of an array, or the values of an object
  std::vector<std::string> keys;  // of an object, in order

  // Replaces the member in place, or appends it.
  void Set(const std::string& key, Node value) {
    // Replacing in place keeps the member order of a scene that already has links, so linking it
    // again changes values but does not move them.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) {
        items[i] = std::move(value);
        return;
      }
    }
    keys.push_back(key);
    items.push_back(std::move(value));
  }
};

std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          const auto u = static_cast<unsigned char>(c);
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0xF];
        } else {
          out += c;  // the reader has checked the UTF-8
        }
    }
  }
  out += '"';
  return out;
}

Node Scalar(std::string text) {
  Node n;
  n.scalar = std::move(text);
  return n;
}
Node Number(float f) { return Scalar(load::Num(f)); }
Node Integer(int32_t i) { return Scalar(std::to_string(i)); }
Node Array(std::vector<Node> items) {
  Node n;
  n.kind = Node::Kind::Array;
  n.items = std::move(items);
  return n;
}
Node Object() {
  Node n;
  n.kind = Node::Kind::Object;
  return n;
}

// Copies a parsed value with everything below it. Numbers keep their source text, so a coordinate
// written as 1.50 is not turned into 1.5, and members keep the order in which the reader gives
// them.
Node FromValue(const Value& v) {
  switch (v.kind()) {
    case json::Kind::Null: return Scalar("null");
    case json::Kind::Bool: return Scalar(v.boolean() ? "true" : "false");
    case json::Kind::Number: return Scalar(v.text());  // as written
    case json::Kind::String: return Scalar(Escaped(v.text()));
    case json::Kind::Array: {
      Node n = Array({});
      for (const Value& item : v.items()) n.items.push_back(FromValue(item));
      return n;
    }
    case json::Kind::Object: {
      Node n = Object();
      for (const auto& [key, value] : v.members()) {
        n.keys.push_back(key);
        n.items.push_back(FromValue(value));
      }
      return n;
    }
  }
  // Reached only by a kind outside the enum, as each case above returns.
  return Scalar("null");
}

// Appends the one-line form to out. Pretty uses it both as output and to measure whether a
// container fits.
void Compact(const Node& n, std::string& out) {
  switch (n.kind) {
    case Node::Kind::Scalar: out += n.scalar; return;
    case Node::Kind::Array:
      out += '[';
      for (std::size_t i = 0; i < n.items.size(); ++i) {
        if (i > 0) out += ", ";
        Compact(n.items[i], out);
      }
      out += ']';
      return;
    case Node::Kind::Object:
      out += '{';
      for (std::size_t i = 0; i < n.keys.size(); ++i) {
        if (i > 0) out += ", ";
        out += Escaped(n.keys[i]);
        out += ": ";
        Compact(n.items[i], out);
      }
      out += '}';
      return;
  }
}

// Containers that fit on one line stay on one; the others get one line per element.
void Pretty(const Node& n, std::size_t indent, std::size_t used, std::string& out) {
  // Compared with used, the columns already taken on the line by indentation and key. For "paths"
  // one level down that is 2 + 9 = 11, so its value stays on one line up to 109 characters. A
  // following comma is not counted.
  constexpr std::size_t kWidth = 120;
  std::string line;
  Compact(n, line);
  const bool empty = n.items.empty();
  // The indent test makes a non-empty root break into lines even when it is short. Scalars and
  // empty containers never break, whatever their length.
  if (n.kind == Node::Kind::Scalar || empty || (indent > 0 && used + line.size() <= kWidth)) {
    out += line;
    return;
  }
  const std::string inner(indent + 2, ' ');
  const bool array = n.kind == Node::Kind::Array;
  out += array ? "[\n" : "{\n";
  const std::size_t count = n.items.size();
  for (std::size_t i = 0; i < count; ++i) {
    out += inner;
    if (array) {
      Pretty(n.items[i], indent + 2, inner.size(), out);
    } else {
      const std::string key = Escaped(n.keys[i]) + ": ";
      out += key;
      // The key counts towards the space used, so a long name can make its value break where an
      // array element of the same length would not.
      Pretty(n.items[i], indent + 2, inner.size() + key.size(), out);
    }
    // JSON allows no comma after the last element.
    out += i + 1 < count ? ",\n" : "\n";
  }
  out += std::string(indent, ' ');
  out += array ? ']' : '}';
}

Node PointNode(Vec2 p) { return Array({Number(p.x), Number(p.y)}); }

// Puts the four computed members into a path and leaves its others, such as the positions, alone.
// Empty lists are written as [] rather than left out, so links that no longer apply are replaced
// too.
void PutLayout(Node& path, const PathLayout& layout) {
  std::vector<Node> lengths, units, entryLinks, influencerLinks;
  for (float l : layout.segmentLengths) lengths.push_back(Number(l));
  for (Vec2 u : layout.unitVectors) units.push_back(PointNode(u));
  for (const EntryPointLinkData& link : layout.entryPointLinks) {
    Node n = Object();
    n.Set("entryPoint", Integer(link.entryPoint));
    n.Set("segmentIndex", Integer(link.segmentIndex));
    n.Set("distance", Number(link.distance));
    n.Set("projectVertically", Scalar(link.projectVertically ? "true" : "false"));
    entryLinks.push_back(std::move(n));
  }
  for (const InfluencerLinkData& link : layout.influencerLinks) {
    Node n = Object();
    n.Set("influencerLocation", Integer(link.influencerLocation));
    n.Set("segmentIndex", Integer(link.segmentIndex));
    n.Set("distance", Number(link.distance));
    influencerLinks.push_back(std::move(n));
  }
  path.Set("segmentLengths", Array(std::move(lengths)));
  path.Set("unitVectors", Array(std::move(units)));
  path.Set("entryPointLinks", Array(std::move(entryLinks)));
  path.Set("influencerLinks", Array(std::move(influencerLinks)));
}

// ---------------------------------------------------------------------------------------------
// Commands

struct Options {
  std::string command;
  std::filesystem::path scene;
  std::filesystem::path output;  // empty: in place
  std::filesystem::path assets;
};

// Not derived from std::exception. Run catches it by its own type and adds the usage text.
struct UsageError {
  std::string problem;
};

// Options may stand before, between or after the command and the scene: positional arguments are
// gathered first and checked once the loop is done. Throws UsageError for the first problem found.
Options ParseArgs(const std::vector<std::string>& args, const std::filesystem::path& defaultAssetsDir) {
  Options o;
  o.assets = defaultAssetsDir;
  std::vector<std::string> positional;
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Returns a reference into args and steps i past the value, so the loop does not read it again
    // as an argument.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    if (a == "-o" || a == "--output") {
      o.output = value();
      haveOutput = true;
    } else if (a == "--assets") {
      o.assets = value();
    } else if (a.rfind("--assets=", 0) == 0) {
      // 9 is the length of "--assets=". Nothing after the equals sign gives an empty path, which
      // the last check refuses.
      o.assets = a.substr(9);
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not come here, as the test asks for more than one character. It counts as
      // positional.
      throw UsageError{"unknown option " + json::Quote(a)};
    } else {
      positional.push_back(a);
    }
  }
  // The order of these checks matters: each element of positional is read only after the size is
  // known to reach it, and the test of -o needs a valid command.
  if (positional.empty()) throw UsageError{"missing command"};
  o.command = positional[0];
  if (o.command != "link" && o.command != "check") throw UsageError{"unknown command " + json::Quote(o.command)};
  if (positional.size() < 2) throw UsageError{"missing SCENE.json"};
  if (positional.size() > 2) throw UsageError{"unexpected argument " + json::Quote(positional[2])};
  o.scene = positional[1];
  if (haveOutput && o.command != "link") throw UsageError{"-o is for link only"};
  if (haveOutput && o.output.empty()) throw UsageError{"-o needs a file name"};
  if (o.assets.empty()) throw UsageError{"--assets needs a directory"};
  return o;
}

// Reads the scene, computes its layout, builds the new text and tests it before the target file is
// touched. Stored links are ignored on reading, since missing or outdated ones are what this
// command replaces.
int Link(const Options& o, std::ostream& out, std::ostream& err) {
  const Document doc = Document::Load(o.scene);
  const MapSceneData scene = ReadMapScene(doc, SceneLayout::Ignored);
  const std::vector<PathLayout> layout = ComputeLayout(scene, EntryPointReachOf(doc));
  const std::string text = WriteScene(doc.root(), layout);

  // What is written must load as it is; read it back under the input's name first.
  try {
    // Caught here rather than in Run because the fault would lie in the text just built, not in
    // the user's file. That makes it status 1 instead of 2, and nothing has been written yet.
    ReadMapScene(Document::FromText(doc.name(), text));
  } catch (const DataError& e) {
    err << "quillmark-maptool: internal error: the linked scene does not load: " << e.what() << "\n";
    return 1;
  }
  // Without -o the input file itself is replaced. The document has been read completely by now.
  const std::filesystem::path target = o.output.empty() ? o.scene : o.output;
  WriteFileAtomically(target, text);

  std::size_t entryLinks = 0, influencerLinks = 0;
  for (const PathLayout& p : layout) {
    entryLinks += p.entryPointLinks.size();
    influencerLinks += p.influencerLinks.size();
  }
  out << scene.scene << ": " << load::Count(scene.paths.size(), "path", "paths") << ", "
      << load::Count(entryLinks, "entry point link", "entry point links") << ", "
      << load::Count(influencerLinks, "influencer link", "influencer links") << ", written to " << target.string()
      << "\n";
  // Only a note, and the status stays 0. Writing scene "park" to park_new.json triggers it, since
  // the stem is park_new.
  if (target.stem().string() != scene.scene) {
    err << "quillmark-maptool: note: " << target.string() << ": the file name does not match scene "
        << json::Quote(scene.scene) << ", which the game loads from maps/" << scene.scene << ".json\n";
  }
  return 0;
}

// Collects the problems from the catalogue and from the layout before reporting, so one run shows
// both kinds. Any problem gives status 2, and the summary with "ok" appears only when there is
// none.
int Check(const Options& o, std::ostream& out, std::ostream& err) {
  const Document doc = Document::Load(o.scene);
  const MapSceneData scene = ReadMapScene(doc);
  // The reach comes from the scene itself, as in Link, so stored links are compared with ones
  // computed under the same limit.
  const float reach = EntryPointReachOf(doc);
  const MapEntryConfigLibrarySO catalogue = LoadCatalogue(o.assets / "catalogue.json");

  std::vector<std::string> problems = CheckSceneAgainstCatalogue(scene, doc.name(), catalogue);
  for (std::string& p : CompareLayout(scene, ComputeLayout(scene, reach), doc.name())) problems.push_back(std::move(p));
  if (!problems.empty()) {
    for (const std::string& p : problems) err << p << "\n";
    return 2;
  }
  out << scene.scene << ": " << load::Count(scene.shopLocations.size(), "shop location", "shop locations") << ", "
      << load::Count(scene.influencerLocations.size(), "influencer location", "influencer locations") << ", "
      << load::Count(scene.paths.size(), "path", "paths") << ", "
      << load::Count(scene.emitters.size(), "emitter", "emitters") << ", ok\n";
  return 0;
}

}  // namespace

// The largest distance at which an entry point is still linked to a path. A scene without an
// editor object, or without entryPointReach in it, gets the default. A value that is present must
// be positive and at most 1e6.
float EntryPointReachOf(const Document& scene) {
  const Value* editor = scene.root().find("editor");
  if (editor == nullptr || !editor->isObject()) return kDefaultEntryPointReach;
  const Value* reach = editor->find("entryPointReach");
  if (reach == nullptr) return kDefaultEntryPointReach;
  const float r = load::ReadPositiveFloat(scene, *reach);
  if (r > 1e6f) scene.Fail(*reach, "reach " + load::NumberText(*reach) + " is out of range (at most 1e6)");
  return r;
}

// Returns one layout per path, in the order of scene.paths. CompareLayout and WriteScene match
// layouts to paths by index and rely on this.
std::vector<PathLayout> ComputeLayout(const MapSceneData& scene, float entryPointReach) {
  std::vector<PathLayout> layouts;
  for (const PathData& path : scene.paths) {
    PathLayout layout;
    // The empty case needs its own branch because size() is unsigned and 0 - 1 would wrap to a
    // huge count. Four positions make three segments; a single one makes none, and so no links.
    const std::size_t segments = path.positions.empty() ? 0 : path.positions.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      layout.segmentLengths.push_back(SegmentLengthOf(path.positions[i], path.positions[i + 1]));
      layout.unitVectors.push_back(UnitVectorOf(path.positions[i], path.positions[i + 1]));
    }

    for (std::size_t e = 0; e < scene.entryPoints.size(); ++e) {
      const Vec2 point = scene.entryPoints[e].position;
      Projection best;
      std::size_t bestSegment = 0;
      for (std::size_t i = 0; i < segments; ++i) {
        const Projection p = ProjectOnSegment(path.positions[i], path.positions[i + 1], point);
        // Each entry point gets at most one link per path, on its nearest segment. The strict
        // comparison lets the earlier segment win a tie: distances 5, -1, 3, 3 choose segment 2. A
        // negative best.distance means nothing has been found yet.
        if (p.distance >= 0.0f && (best.distance < 0.0f || p.distance < best.distance)) {
          best = p;
          bestSegment = i;
        }
      }
      // The reach is inclusive. A point beyond it gets no link on this path but may still get one
      // on another.
      if (best.distance >= 0.0f && best.distance <= entryPointReach) {
        EntryPointLinkData link;
        link.entryPoint = static_cast<int32_t>(e);
        link.segmentIndex = static_cast<int32_t>(bestSegment);
        // Two different distances meet here: best.distance runs from the entry point to the path,
        // link.distance along the segment from its start. For a segment from (0, 0) to (10, 0) and
        // a point at (4, 3) projected to (4, 0), the first is 3 and the second 4.
        link.distance = Distance(best.closest, path.positions[bestSegment]);
        link.projectVertically = best.vertical;
        layout.entryPointLinks.push_back(link);
      }
    }

    for (std::size_t i = 0; i < segments; ++i) {
      for (std::size_t k = 0; k < scene.influencerLocations.size(); ++k) {
        const InfluencerLocationData& location = scene.influencerLocations[k];
        // Makes one link per crossing, so a location can appear more than once on a path. A
        // segment starting at (0, 0) that meets the circle at (3, 0) and (7, 0) gets links at 3
        // and 7.
        for (const Vec2 crossing : DataHelper::IntersectionSegmentToCircle(path.positions[i], path.positions[i + 1],
                                                                           location.position, location.radius)) {
          InfluencerLinkData link;
          link.influencerLocation = static_cast<int32_t>(k);
          link.segmentIndex = static_cast<int32_t>(i);
          link.distance = Distance(crossing, path.positions[i]);
          layout.influencerLinks.push_back(link);
        }
      }
    }
    // The links were added in order of entry point, or of segment and then location. Sorting puts
    // them in order along the path.
    SortLinks(layout.entryPointLinks);
    SortLinks(layout.influencerLinks);
    layouts.push_back(std::move(layout));
  }
  return layouts;
}

// Only the two kinds of links are compared, with at most one problem for each kind on each path.
// The loop stops at the shorter of the two lists.
std::vector<std::string> CompareLayout(const MapSceneData& scene, const std::vector<PathLayout>& layout,
                                       const std::string& sceneFileName) {
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < scene.paths.size() && i < layout.size(); ++i) {
    const std::string at = sceneFileName + ": /paths/" + std::to_string(i);
    CompareLinks(scene.paths[i].entryPointLinks, layout[i].entryPointLinks, at + "/entryPointLinks", problems);
    CompareLinks(scene.paths[i].influencerLinks, layout[i].influencerLinks, at + "/influencerLinks", problems);
  }
  return problems;
}

// Works on a copy of the whole document rather than on MapSceneData, so members that the layout
// does not concern are written back as well.
std::string WriteScene(const Value& root, const std::vector<PathLayout>& layout) {
  Node scene = FromValue(root);
  for (std::size_t m = 0; m < scene.keys.size(); ++m) {
    Node& value = scene.items[m];
    if (scene.keys[m] != "paths" || value.kind != Node::Kind::Array) continue;
    // The n-th layout goes to the n-th element of the JSON array, so the paths must not be
    // reordered between reading and writing.
    for (std::size_t i = 0; i < value.items.size() && i < layout.size(); ++i) PutLayout(value.items[i], layout[i]);
  }
  std::string out;
  Pretty(scene, 0, 0, out);
  out += '\n';
  return out;
}

// Writes to a temporary file and renames it over the target, so a reader finds either the old
// content or the complete new one. Failure throws DataError and leaves the target as it was.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& text) {
  // Builds the exception but leaves throwing to the caller. It takes the error number as an
  // argument because a later call, such as unlink, can change errno.
  auto fail = [&](int error) {
    return DataError(file.string() + ": cannot write: " + std::generic_category().message(error));
  };
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The temporary file lies in the target's own directory because rename cannot cross file
  // systems. mkstemp needs the six X and overwrites them in this buffer: park.json is first
  // written under a name like .park.json.a1B2c3.
  std::string name = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw fail(errno);

  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat existing {};
  mode_t mode;
  if (::stat(file.c_str(), &existing) == 0) {
    // Keeps the permission, set-id and sticky bits and drops the file type, which st_mode also
    // holds.
    mode = existing.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0644. Without the fchmod below it would keep the owner-only mode that mkstemp
    // gives.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(0666 & ~mask);
  }
  // Holds the first failure, and the steps after it are skipped while it is non-zero.
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  for (std::size_t done = 0; error == 0 && done < text.size();) {
    // write may take less than it is given: if 60 of 100 bytes go out, the next pass starts at
    // byte 60 with 40 left. An interrupted call is repeated from the same place.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno != EINTR) error = errno;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // Flushed before the rename. Otherwise a crash could leave the target's name on a file whose
  // content never reached the disk.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // Runs after an error too, so the descriptor is not leaked. Its own failure counts only when
  // nothing failed earlier.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(name.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    throw fail(error);
  }
}

// Picks the command and turns exceptions into exit statuses: 2 for bad usage or data, 1 for an
// internal error. Failure to write the output also arrives as a DataError and so gives 2.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::filesystem::path& defaultAssetsDir) {
  // Help is recognised only as the sole argument. It goes to out with status 0, while usage errors
  // go to err.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage << "\n";
    return 0;
  }
  try {
    const Options o = ParseArgs(args, defaultAssetsDir);
    return o.command == "link" ? Link(o, out, err) : Check(o, out, err);
  } catch (const UsageError& e) {
    err << "quillmark-maptool: " << e.problem << "; " << kUsage << "\n";
    return 2;
  } catch (const DataError& e) {
    err << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "quillmark-maptool: internal error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace qm::maptool
