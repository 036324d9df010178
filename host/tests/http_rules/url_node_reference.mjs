// Generates tricky URL texts from a fixed seed and prints how Node's WHATWG URL parser reads each:
// one JSON array of {input, ok, protocol, href, hostname, pathname}.
const COUNT = Number(process.argv[2] ?? 400);

let seed = 0x2545f491;
function random() {
  // xorshift32: the same inputs on every run.
  seed ^= seed << 13;
  seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  seed >>>= 0;
  return seed / 0x100000000;
}
const pick = (items) => items[Math.floor(random() * items.length)];
const maybe = (probability, text) => (random() < probability ? text : "");

const schemes = ["https:", "https:", "https:", "https:", "HTTPS:", "hTtP:", "http:", "https:", "ftp:", "https+x:", "ht tp:", "1http:"];
const slashes = ["//", "//", "//", "/", "", "\\\\", "/\\", "///", "\\/"];
const userinfos = ["", "", "", "@", ":@", "user@", "user:pass@", ":pw@", "a@b@", "us er:p:w@", "%40:%3A@", "ü@"];
const hosts = [
  "api.zarn.example", "api.zarn.example", "api.zarn.example", "api.zarn.example", "a.b", "API.Zarn.Example", "api.zarn.example.", "auth.orvane.example", "a..b", "%41pi.zarn.example",
  "127.0.0.1", "0x7f.1", "0177.0.0.1", "2130706433", "1.2.3.4.5", "256.1.1.1", "1.2.3.0x100", "08.1.1.1",
  "[::1]", "[::FFFF:1.2.3.4]", "[1:2:3:4:5:6:7:8]", "[1::2::3]", "[::1", "",
  "a b", "a%20b", "a<b", "a^b", "a|b", "a%2Fb", "exa\u00admple", "bücher.example", "xn--nxasmq6b", "ex%C3%A4mple",
  "0x", "1.2.3.", "foo.09", "foo.0x4",
];
const ports = ["", "", "", "", "", "", ":443", ":80", ":", ":0443", ":8443", ":65535", ":65536", ":a", ":4 43"];
const segments = [
  "market", "listing", ".", "..", "%2e", "%2E%2e", ".%2e", "a%2Fb", "a b", "a\tb", "a\nb", "ä", "{x}", "`", "a^b",
  "a|b", "%zz", "%", "'", "\"", "<>", "?", "#", "game", "stash", "x;y=z", "\u0001", "\u{1F600}",
];
const queries = [
  "", "", "?", "?a=b", "?a=b&c", "?'\"<>`", "?a b", "?\u00e9", "?%zz", "??", "?a=b#", "?type=item&$limit=50",
];
const fragments = ["", "", "", "#", "#x", "#a b`", "#\u00e9", "##"];
const edges = ["", "", "", " ", "\u0000", "\t", "\u001f ", "\n"];

function generate() {
  let path = "";
  const count = Math.floor(random() * 4);
  for (let i = 0; i < count; i += 1) path += pick(["/", "/", "\\"]) + pick(segments);
  if (random() < 0.2) path += "/";
  const text =
    pick(edges) + pick(schemes) + pick(slashes) + pick(userinfos) + pick(hosts) + pick(ports) + path +
    pick(queries) + pick(fragments) + pick(edges);
  if (random() < 0.1) {
    // Split by code points so that no surrogate pair is broken.
    const chars = Array.from(text);
    const at = Math.floor(random() * chars.length);
    return chars.slice(0, at).join("") + pick(["\t", "\n", "\r"]) + chars.slice(at).join("");
  }
  return text + maybe(0.05, "\\x");
}

const results = [];
for (let i = 0; i < COUNT; i += 1) {
  const input = generate();
  try {
    const url = new URL(input);
    results.push({ input, ok: true, protocol: url.protocol, href: url.href, hostname: url.hostname, pathname: url.pathname });
  } catch {
    results.push({ input, ok: false });
  }
}
process.stdout.write(JSON.stringify(results));
