// Sends requests from the page through the real host's gateway to the local HTTPS test server and
// reports the verdict through the window host's test_report command.
import { BUILD_SETTINGS } from "../../../src/build-settings";
import { invoke } from "../../../src/host/host";
import { ListingNotSentError } from "../../../src/pages/orvane/lib/listings/listing-errors";
import { nativeManualFetch } from "../../../src/pages/orvane/lib/connection/native-manual";

const failures: string[] = [];
const broker = `https://${BUILD_SETTINGS.companionHost}/api/auth/oauth`;

function expectEqual(name: string, actual: unknown, expected: unknown) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    failures.push(`${name}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
}

interface Echo {
  method: string;
  path: string;
  headers: [string, string][];
  received: number;
}

async function echo(url: string, init?: Parameters<typeof nativeManualFetch>[1]): Promise<Echo> {
  const response = await nativeManualFetch(url, init);
  expectEqual(`status of ${url}`, [response.status, response.ok], [200, true]);
  return JSON.parse(await response.text()) as Echo;
}

async function run() {
  // A read with a bearer: the host adds its own Authorization header and forwards none of the caller's.
  const first = await echo(`${broker}/me`, { headers: { Authorization: "Bearer window-token", "X-Extra": "1" } });
  expectEqual("method", first.method, "GET");
  expectEqual("path", first.path, "/api/auth/oauth/me");
  const sent = first.headers.map(([name, value]): [string, string] => [name.toLowerCase(), value]).filter(([name]) => !name.startsWith(":"));
  expectEqual(
    "authorization",
    sent.filter(([name]) => name === "authorization"),
    [["authorization", "Bearer window-token"]],
  );
  expectEqual(
    "no caller header",
    sent.some(([name]) => name === "x-extra"),
    false,
  );

  // A write the allow-list refuses is certainly not sent, and nothing reaches the server.
  const refused = await nativeManualFetch(`https://${BUILD_SETTINGS.apiHost}/market/listing`, {
    method: "POST",
    body: "{}",
    headers: { Authorization: "Bearer window-token" },
  }).then(
    () => "sent",
    (error: unknown) => error,
  );
  expectEqual("refusal kind", refused instanceof ListingNotSentError, true);
  expectEqual("refusal text", refused instanceof Error ? refused.message : refused, "Unsupported manual request");
  expectEqual(
    "a read refused as sent nowhere",
    await nativeManualFetch("https://elsewhere.invalid/").catch((e: unknown) => e),
    "NOT_DISPATCHED:Unsupported manual request",
  );

  const second = await echo(`${broker}/poll/abc`);
  expectEqual("the refused requests never arrived", second.received, first.received + 1);
}

run()
  .catch((error) => failures.push(`crashed: ${error instanceof Error ? error.message : String(error)}`))
  .finally(() => invoke("test_report", { failures }));
