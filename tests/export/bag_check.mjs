// The site as an archive takes it in: `vxtool export --bag` read by an independent BagIt
// reader from npm (bagit-fs, installed by scripts/install-deps): every payload file is the
// one its manifest names, with that SHA-256, and every file of data/ is listed; bag-info.txt
// holds what --bag-info and --bag-info-file give, and two bags made on one day are the same
// bytes; a bag is refused into a folder that holds anything; a plain export's SHA256SUMS
// passes `sha256sum -c`. verify-site accepts both, and names a damaged member of the
// container, a stray folder and a stray file at the bag's top.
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

  // The bag, read by bagit-fs, with what a library's catalogue asks for, given on the
  // command line and in a file; made twice on the day SOURCE_DATE_EPOCH names, the same
  // bytes each time.
  const bag = join(work, 'bag');
  const infoFile = join(work, 'info.txt');
  writeFileSync(infoFile, 'Source-Organization: Példa Könyvtár\nExternal-Description: A lapszám\n  honlapként\n');
  const bagArgs = (out) => ['export', issueDir, '-o', out, '--bag', '--bag-info-file', infoFile,
                            '--bag-info', 'Contact-Name=Kiss Anna', '--bag-info', 'Contact-Email=anna@example.org',
                            '--bag-info', 'External-Identifier=vellaxo-4'];
  const epoch = { env: { ...process.env, SOURCE_DATE_EPOCH: '1700000000' } };
  const exported = run(vxtool, bagArgs(bag), epoch);
  assert.equal(exported.status, 0, exported.stderr);
  const again = join(work, 'again');
  assert.equal(run(vxtool, bagArgs(again), epoch).status, 0);
  assert.equal(run('diff', ['-r', bag, again]).status, 0, 'two exports on one day differ');
  assert.deepEqual(readdirSync(bag).sort(),
                   ['bag-info.txt', 'bagit.txt', 'data', 'manifest-sha256.txt', 'tagmanifest-sha256.txt']);
  assert.match(readFileSync(join(bag, 'bagit.txt'), 'utf8'), /^BagIt-Version: 1\.0\n/);
  const info = readFileSync(join(bag, 'bag-info.txt'), 'utf8');
  assert.match(info, /^Title: Vellaxo #4$/m);
  assert.match(info, /^Source-Organization: Példa Könyvtár\nExternal-Description: A lapszám\n {2}honlapként\n/m);
  assert.match(info, /^Contact-Name: Kiss Anna\nContact-Email: anna@example\.org\nExternal-Identifier: vellaxo-4$/m);
  assert.match(info, /^Bagging-Date: 2023-11-14$/m);
  assert.match(info, /^Bag-Size: \d+\.\d [KMG]B$/m);
  assert.match(info, /^Payload-Oxum: \d+\.\d+$/m);
  assert.match(info, /^Bag-Software-Agent: vxtool \S+$/m);
  // Into a folder that holds anything a bag is refused, and the folder left as it was.
  const refusedBag = run(vxtool, ['export', issueDir, '-o', site, '--bag']);
  assert.equal(refusedBag.status, 1);
  assert.match(refusedBag.stderr, /it exists and is not an empty folder \(a bag is written into a new or empty folder only\)/);
  assert.ok(!readdirSync(site).includes('data'), 'a bag was written into a site');
  // ...and an element the export writes itself is refused from the user.
  const ownElement = run(vxtool, ['export', issueDir, '-o', join(work, 'own'), '--bag', '--bag-info', 'Payload-Oxum=1.1']);
  assert.equal(ownElement.status, 2);
  assert.match(ownElement.stderr, /Payload-Oxum is written by the export itself/);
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
