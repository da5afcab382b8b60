// Runs the presentation scripts under node on a model JSON file, as the reference for the
// benchmark: node node_driver.js <node_modules> <twx_conv.js> <model.json> [<output.pptx>]
// Prints the wall time of the generation in milliseconds.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [nodeModules, generatorPath, modelPath, outputPath] = process.argv.slice(2);
const load = (file) => vm.runInThisContext(fs.readFileSync(file, 'utf8'), { filename: file });

load(path.join(nodeModules, 'jszip/dist/jszip.min.js'));
load(path.join(nodeModules, 'pptxgenjs/dist/pptxgen.min.js'));
globalThis.twxHost = { toBase64: (buffer) => Buffer.from(buffer).toString('base64') };
load(generatorPath);

const started = process.hrtime.bigint();
const model = JSON.parse(fs.readFileSync(modelPath, 'utf8'));
Twx2Conv.generate(model).then((base64) => {
    const bytes = Buffer.from(base64, 'base64');
    const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    if (outputPath) fs.writeFileSync(outputPath, bytes);
    process.stdout.write(`${elapsed.toFixed(1)} ${bytes.length}\n`);
}, (error) => {
    process.stderr.write(String(error && error.stack || error) + '\n');
    process.exit(1);
});
