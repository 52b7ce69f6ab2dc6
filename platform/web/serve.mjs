// Serves a built page folder on 127.0.0.1 (the page is static: any web server does the same).
//   node serve.mjs SITE_FOLDER [--port N]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
};

export function serve(folder, port) {
  const server = createServer(async (req, res) => {
    let path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (path.endsWith('/')) path += 'index.html';
    if (path.includes('..')) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(join(folder, path));
      res.writeHead(200, { 'Content-Type': kTypes[extname(path)] || 'application/octet-stream',
                           'Cache-Control': 'no-cache' });
      res.end(body);
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--port');
  const port = at >= 0 ? Number(args[at + 1]) : 8080;
  const server = await serve(args[0], port);
  console.log(`Serving ${args[0]} on http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
