// The page's audio output: plays the blocks of sound the program hands it, in order, and says
// how far it has played. It makes no sound of its own; when it runs dry it plays silence and
// counts an underrun.
class RavivozuOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];     // interleaved stereo Float32Arrays
    this.offset = 0;      // frames of blocks[0] already played
    this.played = 0;      // frames played from the blocks
    this.underruns = 0;   // render quanta that found too little to play
    this.peak = 0;        // loudest sample played since the last report
    this.feeding = false; // between the first block and the end of the run
    this.sinceReport = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'start') {  // a new run counts its frames from 0
        this.blocks = [];
        this.offset = 0;
        this.played = 0;
        return;
      }
      if (event.data === 'end') {
        this.feeding = false;
        return;
      }
      this.blocks.push(event.data);
      this.feeding = true;
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const n = left.length;
    let i = 0;
    while (i < n && this.blocks.length > 0) {
      const block = this.blocks[0];
      const frames = block.length / 2;
      const take = Math.min(n - i, frames - this.offset);
      for (let k = 0; k < take; ++k) {
        const l = block[2 * (this.offset + k)], r = block[2 * (this.offset + k) + 1];
        left[i + k] = l;
        if (right) right[i + k] = r;
        const loud = Math.max(Math.abs(l), Math.abs(r));
        if (loud > this.peak) this.peak = loud;
      }
      i += take;
      this.offset += take;
      if (this.offset === frames) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    this.played += i;
    if (i < n) {
      left.fill(0, i);
      if (right) right.fill(0, i);
      if (this.feeding) ++this.underruns;
    }
    this.sinceReport += n;
    if (this.sinceReport >= 1024) {
      this.port.postMessage({ played: this.played, frame: currentFrame + n,
                              underruns: this.underruns, peak: this.peak });
      this.sinceReport = 0;
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor('ravivozu-output', RavivozuOutput);
