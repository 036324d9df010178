// Local HTTPS servers for the gateway's tests, on 127.0.0.1 only.
// Usage: node https_test_server.mjs <key.pem> <cert.pem> <tunnel target>
// Prints "READY <http2 port> <raw port> <proxy port>" once all listen. The first server speaks HTTP/2
// or HTTP/1.1 by ALPN; the second writes scripted raw HTTP/1.1 bytes that a well-behaved server
// library refuses to; the third is a forward proxy that tunnels a CONNECT to the tunnel target (a
// host:port text) into the first server and refuses any other.
// It stops when its standard input closes, so a test that dies never leaves it behind.
import fs from 'node:fs';
import http2 from 'node:http2';
import net from 'node:net';
import tls from 'node:tls';

const [keyFile, certFile, tunnelTarget] = process.argv.slice(2);
const credentials = { key: fs.readFileSync(keyFile), cert: fs.readFileSync(certFile) };
const LIMIT = 10 * 1024 * 1024;
const hits = new Map();
let requestCount = 0;

function rawHeaderPairs(rawHeaders) {
  const pairs = [];
  for (let i = 0; i < rawHeaders.length; i += 2) pairs.push([rawHeaders[i], rawHeaders[i + 1]]);
  return pairs;
}

function handle(req, res) {
  const url = new URL(req.url, 'https://placeholder');
  hits.set(url.pathname, (hits.get(url.pathname) ?? 0) + 1);
  requestCount += 1;
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => {
    const body = Buffer.concat(chunks).toString('utf8');
    const retry = url.searchParams.get('retry');
    if (retry !== null) res.setHeader('retry-after', retry);
    const [, route, arg] = url.pathname.split('/');
    switch (route) {
      case 'echo':
        res.setHeader('content-type', 'application/json');
        res.end(JSON.stringify({
          method: req.method,
          path: req.url,
          httpVersion: req.httpVersion,
          headers: rawHeaderPairs(req.rawHeaders),
          body,
        }));
        return;
      case 'status':
        res.statusCode = Number(arg);
        if (res.statusCode === 301 || res.statusCode === 302) res.setHeader('location', '/echo');
        res.end(res.statusCode === 204 ? undefined : 'a body that is never read');
        return;
      case 'text':
        res.setHeader('content-type', 'text/plain; charset=utf-8');
        res.end(url.searchParams.get('value') ?? '');
        return;
      case 'cookie':
        res.setHeader('set-cookie', 'session=secret; Path=/');
        res.end('ok');
        return;
      case 'bytes': {
        const size = Number(arg);
        if (url.searchParams.get('declared') === 'no') {
          // Sent in pieces without a declared length.
          const piece = Buffer.alloc(64 * 1024, 'a');
          let left = size;
          while (left > 0) {
            const n = Math.min(left, piece.length);
            res.write(piece.subarray(0, n));
            left -= n;
          }
          res.end();
        } else {
          res.setHeader('content-length', String(size));
          res.end(Buffer.alloc(size, 'a'));
        }
        return;
      }
      case 'trailers':
        res.addTrailers({ 'x-checksum': 'abc' });
        res.end('payload');
        return;
      case 'slow-head':
        return; // never answers
      case 'slow-body':
        res.writeHead(200, { 'content-type': 'text/plain' });
        res.write('partial');
        return; // never ends
      case 'close':
        req.socket.destroy();
        return;
      case 'api':
        // The sign-in broker's routes: what arrived, and how many requests this server has had.
        res.setHeader('content-type', 'application/json');
        res.end(JSON.stringify({ method: req.method, path: req.url, headers: rawHeaderPairs(req.rawHeaders), body, received: requestCount }));
        return;
      case 'hits':
        res.end(String(hits.get(url.pathname.slice('/hits'.length)) ?? 0));
        return;
      default:
        res.statusCode = 404;
        res.end();
    }
  });
}

// Raw answers, chosen by the request path.
const rawAnswers = {
  '/retry-after-tab': 'HTTP/1.1 200 OK\r\nRetry-After: 1\t2\r\nContent-Length: 2\r\n\r\nok',
  '/retry-after-empty': 'HTTP/1.1 200 OK\r\nRetry-After:\r\nContent-Length: 2\r\n\r\nok',
  '/retry-after-del': 'HTTP/1.1 503 Busy\r\nRetry-After: 1\x7f\r\nContent-Length: 0\r\n\r\n',
  '/retry-after-high': Buffer.concat([Buffer.from('HTTP/1.1 503 Busy\r\nRetry-After: 1'), Buffer.from([0xc3, 0xa9]), Buffer.from('\r\nContent-Length: 0\r\n\r\n')]),
  '/retry-after-two': 'HTTP/1.1 429 Slow\r\nretry-after: 7\r\nRetry-After: 9\r\nContent-Length: 0\r\n\r\n',
  '/retry-after-first-bad': 'HTTP/1.1 429 Slow\r\nRetry-After: 7\x7f\r\nRetry-After: 9\r\nContent-Length: 0\r\n\r\n',
  '/interim': 'HTTP/1.1 103 Early Hints\r\nRetry-After: 1\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok',
  '/declared-too-large': `HTTP/1.1 200 OK\r\nContent-Length: ${LIMIT + 1}\r\n\r\nshort`,
  '/declared-too-large-404': `HTTP/1.1 404 Not Found\r\nRetry-After: 5\r\nContent-Length: ${LIMIT + 1}\r\n\r\nshort`,
  '/bad-utf8': 'HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\xc0\xaf\xed\xa0',
  '/bad-utf8-500': 'HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\n\xc0\xaf\xed\xa0',
  '/chunked-trailer': 'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Sum\r\n\r\n7\r\npayload\r\n0\r\nX-Sum: 1\r\nRetry-After: 3\r\n\r\n',
  '/lost-mid-body': 'HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b',
};

// Answers with the exact bytes of the request it received, head and body.
function echoRaw(socket, received, headEnd) {
  const head = received.subarray(0, headEnd).toString('latin1');
  const length = Number(/\r\ncontent-length: *(\d+)/i.exec(head)?.[1] ?? 0);
  const answer = (all) => {
    socket.end(Buffer.concat([Buffer.from(`HTTP/1.1 200 OK\r\nContent-Length: ${all.length}\r\n\r\n`), all]));
  };
  let all = received;
  if (all.length >= headEnd + 4 + length) return answer(all);
  socket.on('data', (chunk) => {
    all = Buffer.concat([all, chunk]);
    if (all.length >= headEnd + 4 + length) answer(all);
  });
}

function handleRaw(tcp) {
  const socket = new tls.TLSSocket(tcp, { isServer: true, secureContext: rawContext, ALPNProtocols: ['http/1.1'] });
  let head = Buffer.alloc(0);
  socket.on('error', () => {});
  tcp.on('error', () => {});
  socket.on('data', (chunk) => {
    head = Buffer.concat([head, chunk]);
    const end = head.indexOf('\r\n\r\n');
    if (end < 0) return;
    socket.removeAllListeners('data');
    const path = head.subarray(0, end).toString('latin1').split(' ')[1];
    if (path === '/echo-raw') {
      echoRaw(socket, head, end);
      return;
    }
    if (path === '/reset-mid-body') {
      socket.write('HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b', () => tcp.resetAndDestroy());
      return;
    }
    const answer = rawAnswers[path] ?? 'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n';
    socket.end(typeof answer === 'string' ? Buffer.from(answer, 'latin1') : answer);
  });
}

const h2 = http2.createSecureServer({ ...credentials, allowHTTP1: true }, handle);
h2.on('sessionError', () => {});
const rawContext = tls.createSecureContext(credentials);
const raw = net.createServer(handleRaw);

const proxy = net.createServer((client) => {
  client.on('error', () => {});
  client.once('data', (chunk) => {
    const [method, target] = chunk.toString('latin1').split(' ');
    if (method !== 'CONNECT' || target !== tunnelTarget) {
      client.end('HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    const upstream = net.connect(h2.address().port, '127.0.0.1', () => {
      client.write('HTTP/1.1 200 Connection established\r\n\r\n');
      client.pipe(upstream).pipe(client);
    });
    upstream.on('error', () => client.destroy());
  });
});

await new Promise((resolve) => h2.listen(0, '127.0.0.1', resolve));
await new Promise((resolve) => raw.listen(0, '127.0.0.1', resolve));
await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
process.stdout.write(`READY ${h2.address().port} ${raw.address().port} ${proxy.address().port}\n`);
process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
