// The picture on the page: the canvas as large as the page leaves room for, and the program's
// frames put on it.
import { state } from './page-state.js';
import { screenChanged } from './reading.js';

const WIDTH = 720, HEIGHT = 400;          // the VGA picture, one pixel a dot
const SHOWN_WIDTH = 720, SHOWN_HEIGHT = 540; // as a 4:3 monitor shows it

const screenCanvas = document.getElementById('screen');
const stage = document.getElementById('stage');

// Puts the frames on the visible canvas, from a worker of its own where the browser can hand
// the canvas over.
const drawer = (() => {
  if (screenCanvas.transferControlToOffscreen && window.Worker && window.OffscreenCanvas) {
    try {
      const worker = new Worker('picture-drawer.js');
      const canvas = screenCanvas.transferControlToOffscreen();
      worker.postMessage({ canvas }, [canvas]);
      return {
        resize: (width, height) => worker.postMessage({ size: [width, height] }),
        draw: (pixels, x, y, w, h) => worker.postMessage({ pixels, x, y, w, h }, [pixels.buffer]),
      };
    } catch (e) {
      // The canvas stays the page's.
    }
  }
  return pictureDrawer(screenCanvas, (width, height) =>
    Object.assign(document.createElement('canvas'), { width, height }));
})();
let canvasSize = [0, 0];  // the visible canvas's pixels
let picturePixels = 0;    // where the module keeps the whole picture (RGBA), once it has drawn

state.picture = picture;
state.canvasSize = () => canvasSize;

// The picture as large as the page leaves room for, at 4:3, in the display's pixels: a whole
// multiple of 720x540 where one fills nearly all of that room (each column of dots then as wide
// as the next), otherwise the whole room. The canvas has exactly those pixels, each the colour
// of the dot under its middle (picture-drawer.js), so the browser shows it as it is: a dot
// keeps its colour at any size, never blurred into its neighbours.
const WHOLE_MULTIPLE_SHARE = 0.875;

function pictureSize(roomW, roomH) {
  let w = Math.min(roomW, Math.floor(roomH * SHOWN_WIDTH / SHOWN_HEIGHT));
  const scale = Math.min(Math.floor(roomW / SHOWN_WIDTH), Math.floor(roomH / SHOWN_HEIGHT));
  if (scale >= 1 && SHOWN_WIDTH * scale >= w * WHOLE_MULTIPLE_SHARE) w = SHOWN_WIDTH * scale;
  w = Math.max(w, 4);
  return [w, Math.round(w * SHOWN_HEIGHT / SHOWN_WIDTH)];
}

export function layOut() {
  const ratio = window.devicePixelRatio || 1;
  // A soft keyboard may cover the bottom of the page without the page getting smaller. A pinch
  // zoom makes the visible part smaller too, but the page keeps its layout under it: the
  // visible height counts at the page's own scale.
  const viewport = window.visualViewport;
  const top = Math.max(stage.getBoundingClientRect().top, 0);
  const visibleH = (viewport ? viewport.height * viewport.scale : window.innerHeight) - top;
  // Upright, the stage is as tall as the picture, which has what the rest leaves.
  const fitted = getComputedStyle(stage).flexGrow === '0';
  stage.style.height = '';
  const roomH = fitted ? visibleH - document.getElementById('side').offsetHeight
                       : Math.min(stage.clientHeight, visibleH);
  const [w, h] = pictureSize(Math.floor(stage.clientWidth * ratio), Math.floor(roomH * ratio));
  if (fitted) stage.style.height = (h / ratio) + 'px';
  if (w !== canvasSize[0] || h !== canvasSize[1]) drawer.resize(w, h);
  canvasSize = [w, h];
  screenCanvas.style.width = (w / ratio) + 'px';
  screenCanvas.style.height = (h / ratio) + 'px';
  screenCanvas.classList.add('laid-out');
}

let pageDrawMs = 0;  // what handing the last frame to the drawer took

// The program has a frame for the canvas: it is taken as soon as the program sleeps (the
// program's own code runs to its next wait first), and the drawer puts the latest on the
// screen at the display's next refresh.
export function requestFrame() {
  queueMicrotask(drawFrame);
}

function drawFrame() {
  const frame = Module._ravivozu_frame(pageDrawMs);
  if (!frame) return;
  const start = performance.now();
  const [pointer, x, y, w, h] = new Uint32Array(Module.HEAPU8.buffer, frame, 5);
  picturePixels = pointer;
  drawer.draw(area(pointer, x, y, w, h), x, y, w, h);
  pageDrawMs = performance.now() - start;
  if (state.phase !== 'running') return;
  screenChanged();
  const now = performance.now();
  ++state.framesDrawn;
  if (state.firstFrameAt === null) state.firstFrameAt = now;
  if (state.firstPictureAt === null && shows(pointer)) state.firstPictureAt = now;
}

// The RGBA dots of an area of the module's picture, row after row.
function area(pointer, x, y, w, h) {
  const pixels = new Uint8ClampedArray(w * h * 4);
  for (let row = 0; row < h; ++row) {
    const from = pointer + ((y + row) * WIDTH + x) * 4;
    pixels.set(Module.HEAPU8.subarray(from, from + w * 4), row * w * 4);
  }
  return pixels;
}

function picture() {
  const canvas = Object.assign(document.createElement('canvas'), { width: WIDTH, height: HEIGHT });
  if (picturePixels) canvas.getContext('2d').putImageData(
    new ImageData(area(picturePixels, 0, 0, WIDTH, HEIGHT), WIDTH, HEIGHT), 0, 0);
  return canvas.toDataURL('image/png');
}

// Whether a frame shows a picture: more lit dots than a cursor has.
function shows(pointer) {
  const pixels = Module.HEAPU8.subarray(pointer, pointer + WIDTH * HEIGHT * 4);
  let lit = 0;
  for (let i = 0; i < pixels.length; i += 4)
    if ((pixels[i] || pixels[i + 1] || pixels[i + 2]) && ++lit > 9 * 16) return true;
  return false;
}

window.addEventListener('resize', layOut);
if (window.visualViewport) window.visualViewport.addEventListener('resize', layOut);
document.addEventListener('fullscreenchange', layOut);
