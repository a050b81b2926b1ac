// The site as an archive takes it in: `vxtool export --bag` read by an independent BagIt
// reader from npm (bagit-fs, installed by scripts/install-deps): every payload file is the
// one its manifest names, with that SHA-256, and every file of data/ is listed; a plain
// export's SHA256SUMS passes `sha256sum -c`. verify-site accepts both, and names a damaged
// member of the container, a stray folder and a stray file at the bag's top.
//
//   node bag_check.mjs VXTOOL ISSUE_DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [vxtool, issueDir] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
let BagIt;
try {
  BagIt = createRequire(join(here, 'npm', 'package.json'))('bagit-fs');
} catch (e) {
  console.error('bagit-fs is not installed: run scripts/install-deps');
  process.exit(1);
}
const work = mkdtempSync(join(tmpdir(), 'vx-bag-'));
const run = (command, args, options = {}) => spawnSync(command, args, { encoding: 'utf8', ...options });
const filesBelow = (dir, prefix = '') =>
  readdirSync(dir).flatMap((name) =>
    statSync(join(dir, name)).isDirectory()
      ? filesBelow(join(dir, name), `${prefix}${name}/`)
      : [`${prefix}${name}`]);

try {
  // A plain site: SHA256SUMS as sha256sum reads it.
  const site = join(work, 'site');
  assert.equal(run(vxtool, ['export', issueDir, '-o', site]).status, 0);
  const summed = run('sha256sum', ['--check', '--strict', 'SHA256SUMS'], { cwd: site });
  assert.equal(summed.status, 0, summed.stdout + summed.stderr);
  const listed = readFileSync(join(site, 'SHA256SUMS'), 'utf8').trim().split('\n').length;
  assert.equal(listed, filesBelow(site).length - 1, 'SHA256SUMS lists every other file');

  // The bag, read by bagit-fs.
  const bag = join(work, 'bag');
  const exported = run(vxtool, ['export', issueDir, '-o', bag, '--bag']);
  assert.equal(exported.status, 0, exported.stderr);
  assert.deepEqual(readdirSync(bag).sort(),
                   ['bag-info.txt', 'bagit.txt', 'data', 'manifest-sha256.txt', 'tagmanifest-sha256.txt']);
  assert.match(readFileSync(join(bag, 'bagit.txt'), 'utf8'), /^BagIt-Version: 1\.0\n/);
  const info = readFileSync(join(bag, 'bag-info.txt'), 'utf8');
  assert.match(info, /^Title: Vellaxo #4$/m);
  assert.match(info, /^Bagging-Date: \d{4}-\d\d-\d\d$/m);
  assert.match(info, /^Bag-Software-Agent: vxtool \S+$/m);
  const reader = new BagIt(bag, 'sha256');
  const entries = await new Promise((resolve, reject) =>
    reader.readManifest((err, e) => (err ? reject(err) : resolve(e.filter((x) => x.name)))));
  const payload = filesBelow(join(bag, 'data'));
  assert.deepEqual(entries.map((e) => e.name).sort(), payload.map((p) => `data/${p}`).sort());
  for (const path of payload) {
    await new Promise((resolve, reject) =>
      reader.readFile(path, (err) => (err ? reject(new Error(`${path}: ${err.message}`)) : resolve())));
  }
  // ...and a changed file is refused by it.
  const spoiled = join(work, 'spoiled');
  cpSync(bag, spoiled, { recursive: true });
  writeFileSync(join(spoiled, 'data', 'style.css'), 'body {}');
  await assert.rejects(new Promise((resolve, reject) =>
    new BagIt(spoiled, 'sha256').readFile('style.css', (err) => (err ? reject(err) : resolve()))));

  // verify-site on the bag, whole and spoiled.
  const verified = run(vxtool, ['verify-site', bag]);
  assert.equal(verified.status, 0, verified.stderr);
  const refused = run(vxtool, ['verify-site', spoiled]);
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /data\/style\.css: changed/);

  // A damaged member inside the container is named, found by the container's directory.
  const manifest = JSON.parse(readFileSync(join(bag, 'data', 'manifest.json'), 'utf8'));
  const member = manifest.members.find((m) => m.kind === 'article' && m.size > 100);
  for (const [what, spoil, expected] of [
    ['a damaged member', (dir) => {
      const file = join(dir, 'data', 'eredeti', 'Vx#4.exe');
      const bytes = readFileSync(file);
      bytes[member.offset + 50] ^= 1;
      writeFileSync(file, bytes);
    }, new RegExp(`member ${member.name.replace('.', '\\.')} is damaged`)],
    ['a stray folder', (dir) => mkdirSync(join(dir, 'data', 'extra')), /data\/extra\/: not in the manifest/],
    ['a stray file at the top', (dir) => writeFileSync(join(dir, 'notes.txt'), 'mine'),
     /notes\.txt: not part of the bag/],
    ['the payload a link out of the bag', (dir) => {
      rmSync(join(dir, 'data'), { recursive: true });
      symlinkSync(join(site), join(dir, 'data'));
    }, /data: not a plain folder/],
  ]) {
    const copy = join(work, 'copy');
    cpSync(bag, copy, { recursive: true });
    spoil(copy);
    const result = run(vxtool, ['verify-site', copy]);
    assert.equal(result.status, 1, what);
    assert.match(result.stderr, expected, what);
    rmSync(copy, { recursive: true, force: true });
  }
  console.log(`bag check: ${payload.length} payload files, ${listed} checksums`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
