// What the browser shows of the picture, device pixel by device pixel, read from its own
// screenshot: whether each picture pixel is a block of whole device pixels, unblended,
// where the page's layout says the picture is. The program's drawing is held back and
// the canvas given a pattern in which each picture pixel's colour names its place, so that
// every device pixel says which picture pixel it shows, and a blend of two says none.

// In the page, before its run starts: holds the program's drawing back once
// window.disctrailPattern() has put the pattern on the canvas (and resolves once the
// browser has drawn it). A string, for the
// browsers' ways of running a script in a page before it loads and after.
export const holdPictureForPattern = `(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  let held = false;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (!held) return put.apply(this, args);
  };
  window.disctrailPattern = () => {
    held = true;
    const context = document.getElementById('picture').getContext('2d');
    const image = context.createImageData(640, 480);
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const at = (y * 640 + x) * 4;
        image.data[at] = (x * 97) & 255;
        image.data[at + 1] = (y * 89) & 255;
        image.data[at + 2] = 8 + 40 * (x >> 8) + 120 * (y >> 8);
        image.data[at + 3] = 255;
      }
    }
    put.call(context, image, 0, 0);
    // Resolves once the browser has drawn a frame with it.
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));
  };
})();`;

// In the page: the screenshot (a PNG, in base64) read against the canvas and the picture's
// box in layout. Resolves to what was found: the box in device pixels, the widths and
// heights of the picture pixels' blocks, and the first faults seen.
export async function readScreenshot(png) {
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                         { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const sheet = document.createElement('canvas');
  sheet.width = bitmap.width;
  sheet.height = bitmap.height;
  const sheetContext = sheet.getContext('2d');
  sheetContext.drawImage(bitmap, 0, 0);
  const shot = sheetContext.getImageData(0, 0, sheet.width, sheet.height).data;
  const canvas = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
  const ratio = devicePixelRatio;
  const box = document.getElementById('picture').getBoundingClientRect();
  const left = Math.round(box.left * ratio);
  const top = Math.round(box.top * ratio);
  const width = Math.round(box.right * ratio) - left;
  const height = Math.round(box.bottom * ratio) - top;
  const faults = [];
  const fault = (what) => { if (faults.length < 5) faults.push(what); };

  // Which picture pixel a device pixel shows, or null for a colour no picture pixel has.
  const inverse = (odd) => { for (let i = 1; i < 256; i += 2) if (((odd * i) & 255) === 1) return i; };
  const inverse97 = inverse(97);
  const inverse89 = inverse(89);
  const pictureAt = (column, row) => {
    const at = (row * sheet.width + column) * 4;
    const high = shot[at + 2] - 8;
    if (high < 0 || high % 40 !== 0 || high > 200 || high % 120 > 80) return null;
    const x = ((shot[at] * inverse97) & 255) + 256 * ((high % 120) / 40);
    const y = ((shot[at + 1] * inverse89) & 255) + 256 * Math.floor(high / 120);
    if (x >= 640 || y >= 480) return null;
    const inCanvas = (y * 640 + x) * 4;
    if (canvas[inCanvas] !== shot[at] || canvas[inCanvas + 1] !== shot[at + 1] || canvas[inCanvas + 2] !== shot[at + 2]) {
      return null;
    }
    return { x, y };
  };

  // Each device column shows one picture column whatever the row, and each device row one
  // picture row: taken from the box's first row and column, checked at every pixel.
  const columns = [];
  const rows = [];
  for (let column = 0; column < width; ++column) columns.push(pictureAt(left + column, top)?.x ?? null);
  for (let row = 0; row < height; ++row) rows.push(pictureAt(left, top + row)?.y ?? null);
  for (let row = 0; row < height; ++row) {
    for (let column = 0; column < width; ++column) {
      const seen = pictureAt(left + column, top + row);
      if (!seen || seen.x !== columns[column] || seen.y !== rows[row]) {
        fault(`device pixel ${left + column},${top + row} shows ${seen ? `${seen.x},${seen.y}` : 'no picture pixel'} ` +
              `where its row and column say ${columns[column]},${rows[row]}`);
      }
    }
  }
  // Every picture pixel shown, in order: blocks, none missing, none twice apart.
  const blocks = (shown, count, what) => {
    const sizes = [];
    let size = 0;
    for (let i = 0; i < shown.length; ++i) {
      if (i > 0 && shown[i] === shown[i - 1]) {
        ++size;
        continue;
      }
      if (shown[i] !== (i === 0 ? 0 : shown[i - 1] + 1)) fault(`${what} ${i} of the box shows ${shown[i]} after ${shown[i - 1]}`);
      if (i > 0) sizes.push(size);
      size = 1;
    }
    sizes.push(size);
    if (shown[shown.length - 1] !== count - 1) fault(`the box's last ${what} shows ${shown[shown.length - 1]}`);
    return sizes;
  };
  const blockWidths = blocks(columns, 640, 'column');
  const blockHeights = blocks(rows, 480, 'row');
  // Around the box, black: nothing of the picture spills past it, blended or not.
  const black = (column, row) => {
    if (column < 0 || row < 0 || column >= sheet.width || row >= sheet.height) return true;
    const at = (row * sheet.width + column) * 4;
    return shot[at] === 0 && shot[at + 1] === 0 && shot[at + 2] === 0;
  };
  for (let column = left - 1; column <= left + width; ++column) {
    if (!black(column, top - 1) || !black(column, top + height)) fault(`not black around the box at column ${column}`);
  }
  for (let row = top - 1; row <= top + height; ++row) {
    if (!black(left - 1, row) || !black(left + width, row)) fault(`not black around the box at row ${row}`);
  }
  return {
    screenshot: [sheet.width, sheet.height],
    box: [left, top, width, height],
    blockWidths: [Math.min(...blockWidths), Math.max(...blockWidths)],
    blockHeights: [Math.min(...blockHeights), Math.max(...blockHeights)],
    faults,
  };
}
