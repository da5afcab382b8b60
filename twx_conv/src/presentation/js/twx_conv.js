// Writes the converter's presentation model as a PPTX file with PptxGenJS.
// Twx2Conv.generate(presentation) answers a promise of the file as base64 text, or of the host's
// token when the host writes the archive (see installHostZip). The host calls the entry points at
// the end (generateGiven, addGiven, writeGivenPart, writeAdded, partsTaken) on the models it hands
// over.
var Twx2Conv = (function (global) {
    'use strict';

    var LAYOUT_NAME = 'TWX2';

    // The host may hand bulky values over as bytes: a whole `points` value, or a picture's data
    // URI payload, is then "twxbin:<index>". The bytes stay with the host, which writes them into
    // the archive (see pointList and installHostZip).
    var BINARY_TOKEN = 'twxbin:';

    function log(level, message, data) {
        if (typeof global.sendMessage !== 'function') return;
        global.sendMessage('jslog', JSON.stringify({ level: level, message: message, data: data || null }));
    }

    // PowerPoint expects rotations from 0 to 360 degrees; the model has -180 to 180.
    function rotation(degrees) {
        var value = Number(degrees) || 0;
        return value < 0 ? value + 360 : value;
    }

    // PptxGenJS takes a number from 100 up as EMU already: larger lengths are handed over in EMU.
    var EMU_PER_INCH = 914400;
    function length(inches) {
        var value = Number(inches) || 0;
        return value >= 100 ? Math.round(value * EMU_PER_INCH) : value;
    }

    // The format allows 0 to 100 percent.
    function transparency(percent) {
        var value = Number(percent) || 0;
        return Math.min(100, Math.max(0, value));
    }

    function lineProps(line) {
        if (!line) return undefined;
        return {
            color: line.color,
            width: line.width,
            transparency: transparency(line.transparency),
            dashType: line.dashType,
            beginArrowType: line.beginArrowType,
            endArrowType: line.endArrowType
        };
    }

    function fillProps(fill) {
        if (!fill) return undefined;
        return { type: fill.type, color: fill.color, transparency: transparency(fill.transparency) };
    }

    // PptxGenJS names an object by counting the slide's objects of its kind at every addition,
    // which costs time quadratic in the objects of a slide; the same names are given here.
    function objectName(counts, kind) {
        var count = counts[kind] || 0;
        counts[kind] = count + 1;
        return kind + ' ' + count;
    }

    function shapeProps(object, counts) {
        return {
            objectName: objectName(counts, 'Shape'),
            x: length(object.x),
            y: length(object.y),
            w: length(object.w),
            h: length(object.h),
            rotate: rotation(object.rotate),
            line: lineProps(object.line),
            fill: fillProps(object.fill)
        };
    }

    // Points as the model writes them; or, for points the host holds as bytes, one marker point
    // that PptxGenJS writes as a moveTo and the host replaces with the path's points when it
    // writes the archive (path_points_xml.h): writing 100,000s of points in script took most of
    // the generation's time. PptxGenJS passes values from 100 on through unchanged.
    var PATH_MARKER_X = 100.25;
    var PATH_MARKER_INDEX_BASE = 100;

    function pointList(points) {
        if (typeof points !== 'string') {
            return (points || []).map(function (point) { return { x: length(point.x), y: length(point.y) }; });
        }
        var index = Number(points.substring(BINARY_TOKEN.length));
        return global.twxHost.binaryDataSize(index) > 0 ? [{ x: PATH_MARKER_X, y: PATH_MARKER_INDEX_BASE + index }] : [];
    }

    function customGeometry(object, closed, counts) {
        var props = shapeProps(object, counts);
        props.points = pointList(object.points);
        if (closed && props.points.length > 0) props.points.push({ close: true });
        return props;
    }

    function addObject(pptx, slide, object, counts, media) {
        var shapes = pptx.ShapeType;
        switch (object.type) {
            case 'rectangle':
                slide.addShape(shapes.rect, shapeProps(object, counts));
                break;
            case 'oval':
                slide.addShape(shapes.ellipse, shapeProps(object, counts));
                break;
            case 'line': {
                var props = shapeProps(object, counts);
                props.flipH = !!object.flipH;
                props.flipV = !!object.flipV;
                slide.addShape(shapes.line, props);
                break;
            }
            case 'triangle':
                slide.addShape(shapes.custGeom, customGeometry(object, true, counts));
                break;
            case 'freeform':
                slide.addShape(shapes.custGeom, customGeometry(object, false, counts));
                break;
            case 'image':
                slide.addImage({
                    objectName: objectName(counts, 'Image'),
                    data: object.data,
                    x: length(object.x),
                    y: length(object.y),
                    w: length(object.w),
                    h: length(object.h),
                    rotate: rotation(object.rotate),
                    transparency: transparency(object.transparency)
                });
                media.shareImage(slide, object.data);
                break;
            default:
                log('warn', 'Object of unknown type left out.', { type: String(object.type) });
        }
    }

    // "data:image/jpeg;base64,..." -> "jpeg": the background's file name decides its media type.
    function extensionOf(dataUri) {
        var match = /^data:image\/([a-z0-9.+-]+);/i.exec(dataUri.substring(0, 64));
        var extension = match ? match[1].toLowerCase() : 'png';
        return extension === 'jpg' ? 'jpeg' : extension;
    }

    // One media part per picture: PptxGenJS writes a part for every image and background and
    // looks each image's relation up among all of its slide's relations, which made a page of
    // ten thousand references to one picture cost time quadratic in them and a part each. An
    // image whose picture its slide already holds takes that relation; a picture that an
    // earlier slide holds is pointed at that slide's part (PptxGenJS writes a part per target,
    // so the part is written once).
    function MediaParts() {
        this.parts = {};
    }
    MediaParts.prototype.startSlide = function () {
        this.onSlide = {};
    };
    MediaParts.prototype.share = function (rel, data) {
        var first = this.parts[data];
        if (first) rel.Target = first.Target;
        else this.parts[data] = rel;
    };
    MediaParts.prototype.shareImage = function (slide, data) {
        var rels = slide._relsMedia;
        var objects = slide._slideObjects;
        if (!rels || !objects || !rels.length || !objects.length) return;
        var held = this.onSlide[data];
        if (held) {
            rels.pop();
            objects[objects.length - 1].imageRid = held.rId;
            return;
        }
        var rel = rels[rels.length - 1];
        this.onSlide[data] = rel;
        this.share(rel, data);
    };
    MediaParts.prototype.shareBackground = function (slide, data) {
        var rels = slide._relsMedia;
        if (rels && rels.length) this.share(rels[rels.length - 1], data);
    };

    // With `picturesOnly` the slide takes its background and images alone: its relations and
    // media parts are the whole slide's, and the host writes the slide's part (see addSlides).
    function addSlide(pptx, model, media, picturesOnly) {
        var slide = pptx.addSlide();
        media.startSlide();
        if (model.background) {
            slide.background = { data: model.background, path: 'background.' + extensionOf(model.background) };
            media.shareBackground(slide, model.background);
        }
        var counts = {};
        (model.objects || []).forEach(function (object) {
            if (!picturesOnly || object.type === 'image') addObject(pptx, slide, object, counts, media);
        });
    }

    function applyOptions(pptx, options) {
        ['title', 'subject', 'author', 'revision', 'company'].forEach(function (name) {
            if (options && options[name]) pptx[name] = options[name];
        });
    }

    // One presentation has one slide size; the converter gives every page the same size.
    function applyLayout(pptx, slides) {
        if (!slides.length) return;
        pptx.defineLayout({ name: LAYOUT_NAME, width: slides[0].width, height: slides[0].height });
        pptx.layout = LAYOUT_NAME;
    }

    // The host writes the archive where it can and keeps it, answering a token; or else encodes
    // it natively: a script encoder builds millions of small strings.
    function write(pptx) {
        var host = global.twxHost;
        if (hostWritesZip()) return pptx.write({ outputType: 'arraybuffer' });
        if (host && typeof host.toBase64 === 'function') {
            return pptx.write({ outputType: 'arraybuffer' }).then(function (buffer) { return host.toBase64(buffer); });
        }
        return pptx.write({ outputType: 'base64' });
    }

    function hostWritesZip() {
        return !!JSZip.prototype.generateAsync.twxHostZip;
    }

    // What the host writes for one entry's content, or nothing for a form it does not take.
    function hostContent(data, options) {
        options = options || {};
        if (typeof data === 'string') {
            if (data.lastIndexOf(BINARY_TOKEN, 0) === 0) return { binaryData: Number(data.substring(BINARY_TOKEN.length)) };
            if (options.base64) return { base64: data };
            return options.binary ? undefined : { text: data };
        }
        if (data instanceof ArrayBuffer) return { bytes: data };
        if (ArrayBuffer.isView(data)) return { bytes: data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) };
        return undefined;
    }

    // The host writes the ZIP archive: JSZip's UTF-8 encoding, CRC-32 and copying in script took
    // most of the generation's time, and the pictures that the host handed over as tokens never
    // enter the engine. JSZip still keeps the names, folders and order of the entries; the
    // archive's promise is fulfilled with the host's token whatever type is asked for.
    function installHostZip() {
        var host = global.twxHost;
        if (!host || typeof host.writeZip !== 'function' || hostWritesZip()) return;
        // An entry the host writes is kept as its name and content alone: JSZip's own entry
        // (options, dates, a promise of its data) took half of a presentation's write.
        // JSZip adds a missing parent folder first; such an entry takes its way.
        var store = JSZip.prototype.file;
        JSZip.prototype.file = function (name, data, options) {
            var content = arguments.length > 1 ? hostContent(data, options) : undefined;
            if (!content) return store.apply(this, arguments);
            var path = this.root + name;
            var slash = path.lastIndexOf('/');
            if (slash > 0 && !this.files[path.substring(0, slash + 1)]) {
                store.call(this, name, '', Object.assign({}, options, { base64: false, binary: true }));
                this.files[path].twxContent = content;
            } else {
                this.files[path] = { name: path, dir: false, twxContent: content };
            }
            return this;
        };
        var generateAsync = function () {
            var entries = [];
            var objects = [];
            for (var name in this.files) {
                var relative = name.slice(this.root.length);
                if (!relative || name.slice(0, this.root.length) !== this.root) continue;
                var object = this.files[name];
                var entry = object.dir ? { dir: true } : object.twxContent;
                if (!entry) return Promise.reject(new Error('The host cannot write the ZIP entry ' + name + '.'));
                entry.name = relative;
                entries.push(entry);
                objects.push(object);
            }
            var waits = zipWaits;
            if (waits && !waits.taken) {
                return new Promise(function (resolve, reject) {
                    waits.pending = { entries: entries, objects: objects, resolve: resolve, reject: reject };
                });
            }
            return zipEntries(entries, objects, waits);
        };
        generateAsync.twxHostZip = true;
        JSZip.prototype.generateAsync = generateAsync;
    }

    // The archive of a write whose slide parts slide writers write waits for the host to take
    // them (partsTaken): the rest of the presentation is written meanwhile.
    var zipWaits = null;

    function zipEntries(entries, objects, waits) {
        if (waits && !waits.written) return Promise.reject(new Error('The slide writers wrote no slide parts.'));
        try {
            var token = global.twxHost.writeZip(entries);
            // The archive holds the contents now.
            objects.forEach(function (object) { object.twxContent = undefined; });
            return Promise.resolve(token);
        } catch (error) {
            return Promise.reject(error);
        }
    }

    // The presentation being built: slides are added as their files arrive, and written once.
    var building = null;

    // Adds the slides of a model ({slides, options}) to the presentation being built, or to a new
    // one when there is none or `restart` is true; the options of the last call are written.
    // With `picturesOnly`, the host writes the slides' parts, which other engines generated from
    // the same model, and the slides here give the rest of the presentation only.
    function addSlides(presentation, restart, picturesOnly) {
        var slides = presentation.slides || [];
        if (!building || restart) {
            installHostZip();
            building = { pptx: new PptxGenJS(), media: new MediaParts(), sized: false, options: null };
        }
        if (!building.sized && slides.length) {
            applyLayout(building.pptx, slides);
            building.sized = true;
        }
        if (presentation.options) building.options = presentation.options;
        slides.forEach(function (model) { addSlide(building.pptx, model, building.media, !!picturesOnly); });
        log('debug', 'slides added.', { slides: slides.length });
    }

    // Writes the presentation built so far; the next addSlides starts a new one. With
    // `partsToCome`, its archive waits until partsTaken.
    function writeAdded(partsToCome) {
        var done = building;
        building = null;
        zipWaits = partsToCome ? { taken: false, written: false, pending: null } : null;
        if (!done) return Promise.reject(new Error('No slides were added.'));
        applyOptions(done.pptx, done.options);
        return write(done.pptx).then(function (answer) {
            log('debug', 'generate done.', { size: answer.length });
            return answer;
        });
    }

    // The host took the slide writers' parts (`written`) or found that they failed: the
    // archive waiting for them is written, or its write fails.
    function partsTaken(written) {
        var waits = zipWaits;
        if (!waits) return;
        waits.taken = true;
        waits.written = !!written;
        var pending = waits.pending;
        waits.pending = null;
        if (pending) zipEntries(pending.entries, pending.objects, waits).then(pending.resolve, pending.reject);
    }

    function generate(presentation) {
        log('debug', 'generate start.', { slides: (presentation.slides || []).length });
        addSlides(presentation, true);
        return writeAdded();
    }

    // The host hands a model over as text in this global, which JSON.parse reads: compiling it as
    // an object literal costs the engine many times the text's size. It is cleared at once, so
    // that the text can be collected.
    var MODEL_GLOBAL = '__twxPresentationJson';
    function takeGiven() {
        var text = global[MODEL_GLOBAL];
        global[MODEL_GLOBAL] = undefined;
        return JSON.parse(text);
    }

    // The host's entry points, each on the model it handed over.
    function generateGiven() {
        return generate(takeGiven());
    }

    function addGiven(restart, picturesOnly) {
        addSlides(takeGiven(), restart, picturesOnly);
    }

    // A slide writer's part: written as a presentation of its own, whose slide parts the host
    // keeps; the host hears when it is done, written or not.
    function writeGivenPart() {
        var done = function () { global.sendMessage('twxwriter', '{}'); };
        try {
            return generate(takeGiven()).then(function (value) { done(); return value; },
                function (error) { done(); throw error; });
        } catch (error) {
            done();
            throw error;
        }
    }

    return {
        generate: generate,
        addSlides: addSlides,
        writeAdded: writeAdded,
        partsTaken: partsTaken,
        generateGiven: generateGiven,
        addGiven: addGiven,
        writeGivenPart: writeGivenPart
    };
})(this);
