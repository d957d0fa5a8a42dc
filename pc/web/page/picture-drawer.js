// Draws the program's picture on the visible canvas: the dots kept one pixel a dot, and what
// changed enlarged from there to the canvas's size once a display refresh, each pixel of the
// canvas taking the colour of the dot under its middle (never a mix of two). Where
// the browser can hand a canvas to a worker, this runs in a worker of its own, so that putting
// a frame on the screen costs the page's thread, where the program runs, no more than passing
// on the dots that changed; elsewhere the page calls it on its own thread.
'use strict';

function pictureDrawer(canvas, makeCanvas) {
  const WIDTH = 720, HEIGHT = 400;
  const dots = makeCanvas(WIDTH, HEIGHT);
  const dotsContext = dots.getContext('2d');
  const context = canvas.getContext('2d', { alpha: false });
  const atRefresh = self.requestAnimationFrame ? (f) => self.requestAnimationFrame(f)
                                               : (f) => setTimeout(f, 0);
  let changed = null;  // the dots not enlarged yet: left, top, right, bottom

  // The whole picture is drawn, clipped to the pixels the area's dots reach: drawn a part at a
  // time at a size that is no whole multiple, the parts' edges would fall between pixels and
  // be mixed there.
  function enlarge(x, y, w, h) {
    const sx = canvas.width / WIDTH, sy = canvas.height / HEIGHT;
    const left = Math.floor(x * sx), top = Math.floor(y * sy);
    context.save();
    context.beginPath();
    context.rect(left, top, Math.ceil((x + w) * sx) - left, Math.ceil((y + h) * sy) - top);
    context.clip();
    context.imageSmoothingEnabled = false;
    context.drawImage(dots, 0, 0, canvas.width, canvas.height);
    context.restore();
  }

  function refresh() {
    const [left, top, right, bottom] = changed;
    changed = null;
    enlarge(left, top, right - left, bottom - top);
  }

  return {
    // The canvas's own size: the display's pixels it covers.
    resize(width, height) {
      canvas.width = width;
      canvas.height = height;
      enlarge(0, 0, WIDTH, HEIGHT);
    },
    // The dots of the area at (x, y), `w` by `h`, as RGBA rows of that width.
    draw(pixels, x, y, w, h) {
      dotsContext.putImageData(new ImageData(pixels, w, h), x, y);
      if (!changed) {
        changed = [x, y, x + w, y + h];
        atRefresh(refresh);
        return;
      }
      changed = [Math.min(changed[0], x), Math.min(changed[1], y),
                 Math.max(changed[2], x + w), Math.max(changed[3], y + h)];
    },
  };
}

if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  let drawer = null;
  self.onmessage = ({ data }) => {
    if (data.canvas) drawer = pictureDrawer(data.canvas, (w, h) => new OffscreenCanvas(w, h));
    else if (data.size) drawer.resize(data.size[0], data.size[1]);
    else drawer.draw(data.pixels, data.x, data.y, data.w, data.h);
  };
}
