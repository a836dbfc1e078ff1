// The stored record classes as the .NET runtime's BinaryFormatter knows them, and a small
// program that writes and reads them: the real peer of the game's own reader and writer.
//
// Compile as Assembly-CSharp.exe (the assembly the stored files name):
//   mcs -out:DIR/Assembly-CSharp.exe Peer.cs                   the classes the game stores
//   mcs -define:VARIANT -out:DIR/Assembly-CSharp.exe Peer.cs   the same names, but day records
//       without an influencer array (as stored before influencers were) and a map record with an
//       extra string member before its id
//
//   mono Assembly-CSharp.exe write DIR       writes the sample records below into DIR
//   mono Assembly-CSharp.exe read FILE...    prints each record as canonical text
//   mono Assembly-CSharp.exe check FILE...   prints "NAME: read" or "NAME: refused: WHY" for
//       each stream, whatever objects it holds
//
// Canonical text (ASCII; strings as "x:" and the hex of their UTF-8 bytes, or null; arrays as
// their length, or null):
//   GameData v=.. rzt=.. intro=True|False manualIndex=.. askR=.. nbAskR=.. idMotM=S mMotM=.. notifMotM=..
//   Session v=.. p=.. lastMap=null|map
//    map id=S m=.. days=N
//     day index=.. money=.. total=.. debt=.. nbFree=.. shops=N infs=N
//      shop id=.. t=.. up=..
//      inf id=.. t=..
//   Completion v=.. rzt=.. id=S m=.. bsts=N
//    bst null | bst days=N
//     day id=.. mon=.. tot=.. dbt=.. nbF=.. shps=N infs=N
//      shop ... / inf ...
// A VARIANT build prints infs=absent.
using System;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[Serializable]
public class Vrs {
  public int v;
}

[Serializable]
public class SavedGameDataV0 : Vrs {
  public int rzt;
  public bool intro;
  public int manualIndex;
  public bool askR;
  public int nbAskR;
  public string idMotM;
  public int mMotM;
  public bool notifMotM;
}

[Serializable]
public class SavedGameSessionV0 : Vrs {
  public bool p;
  public SavedMap lastMap;

  [Serializable]
  public class SavedMap {
#if VARIANT
    public string alias;
#endif
    public string id;
    public int m;
    public SavedMapDay[] days;
  }

  [Serializable]
  public class SavedMapDay {
    public int index;
    public long money;
    public long total;
    public long debt;
    public int nbFree;
    public SavedShop[] shops;
#if !VARIANT
    public SavedInf[] infs;
#endif
  }

  [Serializable]
  public class SavedShop {
    public int id;
    public int t;
    public int up;
  }

  [Serializable]
  public class SavedInf {
    public int id;
    public int t;
  }
}

[Serializable]
public class MCV0 : Vrs {
  public int rzt;
  public string id;
  public int m;
  public Bst[] bsts;

  [Serializable]
  public class Bst {
    public Day[] days;
  }

  [Serializable]
  public class Day {
    public int id;
    public long mon;
    public long tot;
    public long dbt;
    public int nbF;
    public Shp[] shps;
#if !VARIANT
    public Inf[] infs;
#endif
  }

  [Serializable]
  public class Shp {
    public int id;
    public int t;
    public int up;
  }

  [Serializable]
  public class Inf {
    public int id;
    public int t;
  }
}

public static class Peer {
  public static int Main(string[] args) {
    System.Threading.Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
    try {
      if (args.Length == 2 && args[0] == "write") {
        WriteSamples(args[1]);
        return 0;
      }
      if (args.Length >= 2 && args[0] == "read") {
        var text = new StringBuilder();
        for (int i = 1; i < args.Length; ++i) {
          text.Append("== ").Append(Path.GetFileName(args[i])).Append('\n');
          using (var stream = File.OpenRead(args[i])) Print(text, new BinaryFormatter().Deserialize(stream));
        }
        Console.Out.Write(text.ToString());
        return 0;
      }
      if (args.Length >= 2 && args[0] == "check") {
        var text = new StringBuilder();
        for (int i = 1; i < args.Length; ++i) {
          text.Append(Path.GetFileName(args[i])).Append(": ");
          try {
            using (var stream = File.OpenRead(args[i])) new BinaryFormatter().Deserialize(stream);
            text.Append("read\n");
          } catch (Exception e) {
            text.Append("refused: ").Append(e.GetType().Name).Append(": ").Append(e.Message.Replace('\n', ' ')).Append('\n');
          }
        }
        Console.Out.Write(text.ToString());
        return 0;
      }
      Console.Error.WriteLine("usage: Assembly-CSharp.exe write DIR | read FILE... | check FILE...");
      return 2;
    } catch (Exception e) {
      Console.Error.WriteLine(e.ToString());
      return 1;
    }
  }

  static void Save(string dir, string name, object record) {
    using (var stream = File.Create(Path.Combine(dir, name))) new BinaryFormatter().Serialize(stream, record);
  }

  // ---------------------------------------------------------------------------------------------
  // The samples. The interop test expects exactly these values.

  static SavedGameSessionV0.SavedShop Shop(int id, int t, int up) {
    return new SavedGameSessionV0.SavedShop { id = id, t = t, up = up };
  }
  static MCV0.Shp Shp(int id, int t, int up) { return new MCV0.Shp { id = id, t = t, up = up }; }

#if !VARIANT
  static SavedGameSessionV0.SavedInf Inf(int id, int t) { return new SavedGameSessionV0.SavedInf { id = id, t = t }; }
  static MCV0.Inf MInf(int id, int t) { return new MCV0.Inf { id = id, t = t }; }

  static SavedGameSessionV0.SavedMapDay[] SessionDays() {
    return new[] {
      new SavedGameSessionV0.SavedMapDay { index = 0, money = 120, total = 180, debt = 0, nbFree = 1,
                                           shops = new[] { Shop(1, 2, 0), Shop(2, 0, 1) },
                                           infs = new SavedGameSessionV0.SavedInf[0] },
      new SavedGameSessionV0.SavedMapDay { index = 1, money = long.MaxValue, total = long.MinValue, debt = -1, nbFree = 0,
                                           shops = new SavedGameSessionV0.SavedShop[0],
                                           infs = new[] { Inf(1, 3), Inf(2, 0) } },
      new SavedGameSessionV0.SavedMapDay { index = 2, money = 7, total = 300, debt = 40, nbFree = 2,
                                           shops = new[] { Shop(3, 1, 2) }, infs = null },
    };
  }

  static MCV0.Day[] CompletionDays() {
    return new[] {
      new MCV0.Day { id = 0, mon = 10, tot = 10, dbt = 0, nbF = 1, shps = new[] { Shp(1, 0, 0) }, infs = new MCV0.Inf[0] },
      new MCV0.Day { id = 1, mon = 20, tot = 30, dbt = 5, nbF = 0, shps = new[] { Shp(1, 0, 1), Shp(2, 3, 0) },
                     infs = new[] { MInf(4, 1) } },
      new MCV0.Day { id = 2, mon = -7, tot = 23, dbt = 9, nbF = 2, shps = new MCV0.Shp[0], infs = null },
    };
  }

  static void WriteSamples(string dir) {
    Save(dir, "gamedata.bin", new SavedGameDataV0 { v = 0, rzt = 3, intro = true, manualIndex = 7, askR = false, nbAskR = 2,
                                                    idMotM = "MAP_003", mMotM = 2, notifMotM = true });
    Save(dir, "gamedata_none.bin", new SavedGameDataV0 { v = 1, rzt = int.MinValue, intro = false, manualIndex = int.MaxValue,
                                                         askR = true, nbAskR = 0, idMotM = null, mMotM = 0, notifMotM = false });
    Save(dir, "session_none.bin", new SavedGameSessionV0 { v = 0, p = true, lastMap = null });
    Save(dir, "session.bin", new SavedGameSessionV0 {
      v = 0, p = false,
      lastMap = new SavedGameSessionV0.SavedMap { id = "Fernh\u00f6llow \u5730\u56f3 \U0001F5FA", m = 1, days = SessionDays() } });
    Save(dir, "session_long.bin", new SavedGameSessionV0 {
      v = 0, p = true,
      lastMap = new SavedGameSessionV0.SavedMap { id = new string('a', 100) + new string('b', 100), m = 0,
                                                  days = new SavedGameSessionV0.SavedMapDay[0] } });
    // One day object in two places of the array.
    var days = SessionDays();
    Save(dir, "session_shared.bin", new SavedGameSessionV0 {
      v = 0, p = true,
      lastMap = new SavedGameSessionV0.SavedMap { id = "MAP_000", m = 0, days = new[] { days[0], days[1], days[0] } } });

    // Positions 0 and 1 without a best, position 2 with a three-day run.
    Save(dir, "mcv0.bin", new MCV0 { v = 0, rzt = 2, id = "MAP_001", m = 2, bsts = new[] {
      new MCV0.Bst { days = new MCV0.Day[0] }, new MCV0.Bst { days = new MCV0.Day[0] },
      new MCV0.Bst { days = CompletionDays() } } });
    Save(dir, "mcv0_long.bin", new MCV0 { v = 0, rzt = 0, id = new string('\u00e9', 20000), m = 1, bsts = new MCV0.Bst[0] });
    Save(dir, "mcv0_empty.bin", new MCV0 { v = 0, rzt = 1, id = null, m = 0, bsts = new MCV0.Bst[0] });
    Save(dir, "mcv0_nobsts.bin", new MCV0 { v = 0, rzt = 1, id = "MAP_002", m = 0, bsts = null });
    // Empty positions as null elements (alone, a run of 3, a run of 300) and as a null days
    // array; a day whose shop array is null.
    var bsts = new MCV0.Bst[306];
    bsts[1] = new MCV0.Bst { days = null };
    bsts[5] = new MCV0.Bst { days = new[] { new MCV0.Day { id = 0, mon = 1, tot = 1, dbt = 0, nbF = 0, shps = null,
                                                           infs = new MCV0.Inf[0] } } };
    Save(dir, "mcv0_nulls.bin", new MCV0 { v = 0, rzt = 0, id = "", m = 0, bsts = bsts });
    // One day object in two arrays (and twice in the second).
    var day = CompletionDays()[1];
    Save(dir, "mcv0_shared.bin", new MCV0 { v = 0, rzt = 0, id = "MAP_001", m = 1, bsts = new[] {
      new MCV0.Bst { days = new[] { day } }, new MCV0.Bst { days = new[] { day, day } } } });
  }
#else
  static void WriteSamples(string dir) {
    // The map's id is the same string object as the extra member before it: written once,
    // then referenced.
    string name = new string('M', 3) + "_007";
    Save(dir, "variant_session.bin", new SavedGameSessionV0 {
      v = 0, p = true,
      lastMap = new SavedGameSessionV0.SavedMap { alias = name, id = name, m = 4, days = new[] {
        new SavedGameSessionV0.SavedMapDay { index = 0, money = 5, total = 5, debt = 0, nbFree = 1,
                                             shops = new[] { Shop(1, 1, 1) } } } } });
    Save(dir, "variant_mcv0.bin", new MCV0 { v = 0, rzt = 0, id = "MAP_007", m = 4, bsts = new[] {
      new MCV0.Bst { days = new[] { new MCV0.Day { id = 0, mon = 1, tot = 2, dbt = 3, nbF = 4, shps = new MCV0.Shp[0] } } } } });
  }
#endif

  // ---------------------------------------------------------------------------------------------
  // Canonical text.

  static string S(string s) {
    if (s == null) return "null";
    var hex = new StringBuilder("x:");
    foreach (byte b in Encoding.UTF8.GetBytes(s)) hex.Append(b.ToString("x2"));
    return hex.ToString();
  }
  static string B(bool b) { return b ? "True" : "False"; }
  static string N(Array a) { return a == null ? "null" : a.Length.ToString(); }

  static void Print(StringBuilder o, object record) {
    var data = record as SavedGameDataV0;
    if (data != null) {
      o.Append("GameData v=" + data.v + " rzt=" + data.rzt + " intro=" + B(data.intro) + " manualIndex=" + data.manualIndex +
               " askR=" + B(data.askR) + " nbAskR=" + data.nbAskR + " idMotM=" + S(data.idMotM) + " mMotM=" + data.mMotM +
               " notifMotM=" + B(data.notifMotM) + "\n");
      return;
    }
    var session = record as SavedGameSessionV0;
    if (session != null) {
      o.Append("Session v=" + session.v + " p=" + B(session.p) + " lastMap=" + (session.lastMap == null ? "null" : "map") + "\n");
      var map = session.lastMap;
      if (map == null) return;
      o.Append(" map id=" + S(map.id) + " m=" + map.m + " days=" + N(map.days) + "\n");
      if (map.days == null) return;
      foreach (var d in map.days) {
        if (d == null) {
          o.Append("  day null\n");
          continue;
        }
#if VARIANT
        const string infs = "absent";
#else
        string infs = N(d.infs);
#endif
        o.Append("  day index=" + d.index + " money=" + d.money + " total=" + d.total + " debt=" + d.debt + " nbFree=" +
                 d.nbFree + " shops=" + N(d.shops) + " infs=" + infs + "\n");
        if (d.shops != null)
          foreach (var s in d.shops) o.Append("   shop id=" + s.id + " t=" + s.t + " up=" + s.up + "\n");
#if !VARIANT
        if (d.infs != null)
          foreach (var i in d.infs) o.Append("   inf id=" + i.id + " t=" + i.t + "\n");
#endif
      }
      return;
    }
    var completion = record as MCV0;
    if (completion != null) {
      o.Append("Completion v=" + completion.v + " rzt=" + completion.rzt + " id=" + S(completion.id) + " m=" + completion.m +
               " bsts=" + N(completion.bsts) + "\n");
      if (completion.bsts == null) return;
      foreach (var b in completion.bsts) {
        if (b == null) {
          o.Append(" bst null\n");
          continue;
        }
        o.Append(" bst days=" + N(b.days) + "\n");
        if (b.days == null) continue;
        foreach (var d in b.days) {
#if VARIANT
          const string infs = "absent";
#else
          string infs = N(d.infs);
#endif
          o.Append("  day id=" + d.id + " mon=" + d.mon + " tot=" + d.tot + " dbt=" + d.dbt + " nbF=" + d.nbF + " shps=" +
                   N(d.shps) + " infs=" + infs + "\n");
          if (d.shps != null)
            foreach (var s in d.shps) o.Append("   shop id=" + s.id + " t=" + s.t + " up=" + s.up + "\n");
#if !VARIANT
          if (d.infs != null)
            foreach (var i in d.infs) o.Append("   inf id=" + i.id + " t=" + i.t + "\n");
#endif
        }
      }
      return;
    }
    o.Append("unknown " + record.GetType().FullName + "\n");
  }
}
