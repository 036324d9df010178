// A local stand-in of Zarn's web API and of the companion service's sign-in broker, for tests and
// for trying the live road by hand. It listens on 127.0.0.1 only, with a certificate from a test
// authority made for this run, and keeps every state in memory. With ORVANE_STANDIN_STATE naming a
// file, its listings and its record of requests are kept there too, and read back at its next start:
// a test that restarts the program (and with it this server) meets what the earlier run received.
//
// Usage: node server.mjs [--auto-sign-in]
// Prints "READY <https port> <control port> <CA file>" once both listen, and stops when its standard
// input closes, so a test that dies never leaves it behind.
//
// The control server (plain HTTP on 127.0.0.1) is for the tests:
//   GET  /record            every request received: route, method, host, path, query pairs, header pairs, body
//   GET  /duplicates        the listing writes (creation, removal) received more than once with the same path and body
//   POST /fault             {route, status?, retryAfter?, reset?: "before" | "after", slowBody?, oversize?, answer?, times?}
//                           answer: a JSON text sent as it stands, with status 200, in place of the route's own answer:
//                           a text, so that it can hold what no value sent through the program's host can (a lone surrogate half)
//   POST /sign-in           {action: "complete" | "refuse"} for every sign-in still waiting
//   POST /token             a fresh access token the services accept
// Routes: stash, search, lookup, read, create, remove, start, poll, me.
import { spawnSync } from 'node:child_process';
import { randomBytes, randomUUID } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
const settingsFile = process.env.ORVANE_SETTINGS ?? path.join(here, '../../config/build-settings.json');
const settings = JSON.parse(fs.readFileSync(settingsFile, 'utf8'));
const fixtures = JSON.parse(fs.readFileSync(path.join(here, 'fixtures.json'), 'utf8'));
const autoSignIn = process.argv.includes('--auto-sign-in');

/** One byte over the largest success body the host reads. */
const OVERSIZE = 10 * 1024 * 1024 + 1;
const TOKEN_LIFETIME_S = 3600;
const BROKER = '/api/auth/oauth';
const DEFAULT_LIMIT = 50;

function makeCertificates(dir) {
  const file = (name) => path.join(dir, name);
  fs.writeFileSync(
    file('server.ext'),
    `subjectAltName=DNS:${settings.apiHost},DNS:${settings.companionHost}\nbasicConstraints=CA:FALSE\n` +
      'keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n',
  );
  const curve = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  const steps = [
    ['req', '-x509', ...curve, '-keyout', file('ca.key'), '-out', file('ca.pem'), '-days', '1', '-subj', '/CN=Orvane stand-in authority',
      '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign'],
    ['req', ...curve, '-keyout', file('server.key'), '-out', file('server.csr'), '-subj', `/CN=${settings.apiHost}`],
    ['x509', '-req', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'), '-CAcreateserial',
      '-out', file('server.pem'), '-days', '1', '-extfile', file('server.ext')],
  ];
  for (const args of steps) {
    if (spawnSync('openssl', args, { stdio: 'ignore' }).status !== 0) throw new Error('could not make the test certificates');
  }
  return { key: fs.readFileSync(file('server.key')), cert: fs.readFileSync(file('server.pem')), ca: file('ca.pem') };
}

// State, all in memory; the listings and the record also in the state file, when one is named.
const stateFile = process.env.ORVANE_STANDIN_STATE;
const kept = stateFile && fs.existsSync(stateFile) ? JSON.parse(fs.readFileSync(stateFile, 'utf8')) : undefined;
const listings = kept?.listings ?? structuredClone(fixtures.listings);
const tokens = new Set();
const signIns = new Map(); // state -> "waiting" | "completed" | "refused"
const faults = new Map(); // route -> list of faults, first taken first
const record = kept?.record ?? [];

/** Written whole and at once, so that a server ended at any moment leaves a state it can read. */
function keep() {
  if (!stateFile) return;
  fs.writeFileSync(`${stateFile}.new`, JSON.stringify({ listings, record }));
  fs.renameSync(`${stateFile}.new`, stateFile);
}

function issueToken() {
  const token = `standin-${randomUUID()}`;
  tokens.add(token);
  return token;
}

function bearerOf(req) {
  const value = req.headers.authorization ?? '';
  return value.startsWith('Bearer ') ? value.slice(7) : null;
}

/** Reads a dotted path of a record; undefined when any step is missing. */
function pick(value, dotted) {
  return dotted.split('.').reduce((at, key) => (at !== null && typeof at === 'object' ? at[key] : undefined), value);
}

function isOpen(listing) {
  return listing.accepted_offer_id === undefined || listing.accepted_offer_id === null || listing.accepted_offer_id === '';
}

/** Filters the listings by the plain equality pairs of a query and by its hash list; other operators are not read. */
function listingPage(pairs) {
  const hashes = [];
  let limit = DEFAULT_LIMIT;
  let skip = 0;
  const equal = [];
  for (const [key, value] of pairs) {
    if (key === '$limit') limit = Number(value);
    else if (key === '$skip') skip = Number(value);
    else if (key.startsWith('item.hash[$in]')) hashes.push(value);
    else if (!key.includes('[') && !key.startsWith('$')) equal.push([key, value]);
  }
  const rows = listings.filter(
    (listing) =>
      (hashes.length === 0 || hashes.includes(listing.item.hash)) &&
      equal.every(([key, value]) => (key === 'accepted_offer_id' && value === '' ? isOpen(listing) : String(pick(listing, key)) === value)),
  );
  return { total: rows.length, limit, skip, data: rows.slice(skip, skip + limit) };
}

/** Which of the gateway's routes a request is, by host, method and path. */
function routeOf(host, method, pathname) {
  if (host === settings.companionHost) {
    if (method === 'POST' && pathname === `${BROKER}/start`) return 'start';
    if (method === 'GET' && pathname === `${BROKER}/me`) return 'me';
    if (method === 'GET' && pathname.startsWith(`${BROKER}/poll/`)) return 'poll';
  } else if (host === settings.apiHost) {
    if (method === 'GET' && pathname.startsWith('/game/stash/')) return 'stash';
    if (pathname === '/market/listing') return method === 'POST' ? 'create' : 'market';
    if (pathname.startsWith('/market/listing/')) return method === 'DELETE' ? 'remove' : 'read';
  }
  return 'unknown';
}

/** Answers one request and applies its change; returns [status, body]. */
function serve(route, req, url, body) {
  const pairs = [...url.searchParams];
  const needsToken = !['start', 'poll', 'me'].includes(route);
  if (needsToken && !tokens.has(bearerOf(req))) return [401, ''];
  switch (route) {
    case 'start': {
      const state = randomUUID();
      signIns.set(state, autoSignIn ? 'completed' : 'waiting');
      const authUrl = `http://${settings.apiHost}/oauth/auth?client_id=orvane&state=${state}`;
      return [200, { authUrl, state }];
    }
    case 'poll': {
      const state = decodeURIComponent(url.pathname.slice(`${BROKER}/poll/`.length));
      const status = signIns.get(state);
      if (status === 'completed') return [200, { accessToken: issueToken(), expiresIn: TOKEN_LIFETIME_S }];
      return [status === 'refused' ? 403 : 404, ''];
    }
    case 'me':
      return tokens.has(bearerOf(req)) ? [200, { user: fixtures.user }] : [401, ''];
    case 'stash': {
      const account = decodeURIComponent(url.pathname.slice('/game/stash/'.length));
      const stash = fixtures.stashes[account];
      return stash ? [200, stash] : [404, ''];
    }
    case 'lookup':
    case 'search':
      return [200, listingPage(pairs)];
    case 'read': {
      const listing = listings.find((row) => row._id === url.pathname.slice('/market/listing/'.length));
      return listing ? [200, listing] : [404, ''];
    }
    case 'create': {
      const now = new Date().toISOString();
      const listing = { _id: randomBytes(12).toString('hex'), ...JSON.parse(body), accepted_offer_id: null, created_at: now, updated_at: now };
      listings.push(listing);
      return [201, listing];
    }
    case 'remove': {
      const index = listings.findIndex((row) => row._id === url.pathname.slice('/market/listing/'.length));
      if (index < 0) return [404, ''];
      listings.splice(index, 1);
      return [204, ''];
    }
    default:
      return [404, ''];
  }
}

function takeFault(route) {
  const list = faults.get(route);
  const fault = list?.[0];
  if (fault && --fault.times <= 0) list.shift();
  return fault;
}

function handle(req, res) {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    const host = (req.headers.host ?? '').replace(/:443$/, '');
    const url = new URL(req.url, `https://${host}`);
    let route = routeOf(host, req.method, url.pathname);
    if (route === 'market') route = url.searchParams.has('user_id') ? 'lookup' : 'search';
    const headers = [];
    for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
    record.push({ route, method: req.method, host, path: url.pathname, query: [...url.searchParams], headers, body });
    keep();

    const fault = takeFault(route);
    if (fault?.reset === 'before') return req.socket.destroy();
    if (fault?.status !== undefined) {
      if (fault.retryAfter !== undefined) res.setHeader('retry-after', fault.retryAfter);
      res.statusCode = fault.status;
      return res.end();
    }
    if (fault?.answer !== undefined) {
      res.setHeader('content-type', 'application/json');
      return res.end(fault.answer);
    }
    const [status, answer] = serve(route, req, url, body);
    keep();
    if (fault?.reset === 'after') return req.socket.destroy();
    res.statusCode = status;
    if (fault?.slowBody) {
      res.setHeader('content-type', 'application/json');
      return res.write('{"partial":');
    }
    if (fault?.oversize) return res.end(Buffer.alloc(OVERSIZE, ' '));
    if (answer === '') return res.end();
    res.setHeader('content-type', 'application/json');
    res.end(JSON.stringify(answer));
  });
}

function duplicates() {
  const seen = new Map();
  for (const entry of record.filter((e) => e.route === 'create' || e.route === 'remove')) {
    const key = JSON.stringify([entry.method, entry.host, entry.path, entry.body]);
    seen.set(key, [...(seen.get(key) ?? []), entry]);
  }
  return [...seen.values()].filter((entries) => entries.length > 1).map((entries) => ({ ...entries[0], count: entries.length }));
}

function control(req, res) {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const input = chunks.length > 0 ? JSON.parse(Buffer.concat(chunks).toString('utf8')) : {};
    const answer = (value) => {
      res.setHeader('content-type', 'application/json');
      res.end(JSON.stringify(value));
    };
    const route = `${req.method} ${req.url}`;
    if (route === 'GET /record') return answer(record);
    if (route === 'GET /duplicates') return answer(duplicates());
    if (route === 'POST /token') return answer({ token: issueToken() });
    if (route === 'POST /fault') {
      faults.set(input.route, [...(faults.get(input.route) ?? []), { ...input, times: input.times ?? 1 }]);
      return answer(null);
    }
    if (route === 'POST /sign-in') {
      for (const [state, status] of signIns) if (status === 'waiting') signIns.set(state, input.action === 'refuse' ? 'refused' : 'completed');
      return answer(null);
    }
    res.statusCode = 404;
    res.end();
  });
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarn-standin-'));
const cleanUp = () => fs.rmSync(dir, { recursive: true, force: true });
process.on('exit', cleanUp);
const credentials = makeCertificates(dir);
const server = https.createServer({ key: credentials.key, cert: credentials.cert }, handle);
server.on('clientError', (_error, socket) => socket.destroy());
const controlServer = http.createServer(control);
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
await new Promise((resolve) => controlServer.listen(0, '127.0.0.1', resolve));
process.stdout.write(`READY ${server.address().port} ${controlServer.address().port} ${credentials.ca}\n`);
const stop = () => process.exit(0);
process.stdin.on('end', stop);
process.stdin.on('error', stop);
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
process.stdin.resume();
