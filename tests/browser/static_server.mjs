// A static file server on 127.0.0.1 for the browser tests: pages that fetch (the reader in
// the browser loads its engine and its issue) cannot come from file: addresses. It serves
// the files under one folder and nothing outside it.
//
//   const server = await serveFolder('/tmp/site');
//   server.url('reader.html');  // http://127.0.0.1:PORT/reader.html
//   server.close();
// `types` replaces the content types of some extensions ({ '.wasm': 'application/octet-stream' }:
// a server that does not know the type).
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.png': 'image/png',
  '.flac': 'audio/flac',
  '.wasm': 'application/wasm',
};

export async function serveFolder(root, { types: given = {} } = {}) {
  const base = normalize(root) + sep;
  const typeOf = { ...types, ...given };
  const server = createServer((request, response) => {
    let path;
    try {
      path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (!path.startsWith(base) || !existsSync(path) || !statSync(path).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': typeOf[extname(path)] ?? 'application/octet-stream' });
    response.end(readFileSync(path));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  return {
    url: (name) => new URL(name, origin).href,
    close: () => server.close(),
  };
}
