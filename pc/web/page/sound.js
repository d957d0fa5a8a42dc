// The program's sound: the page's card played by an audio worklet (ravivozu-audio.js) from the
// register writes the program hands over.
import { soundWanted, state } from './page-state.js';

let audioContext = null, output = null;
let report = { played: 0, frame: 0 };
let endReported = null;  // called with the output's report at the end of a run
// The audio output's script and the chip module it makes the sound with, fetched while the page
// loads, so that the output is of the version the tab loaded whenever the run starts it.
const fetched = (file, as) => (soundWanted && window.AudioWorkletNode
  ? fetch(file).then((r) => (r.ok ? r[as]() : null)).catch(() => null)
  : Promise.resolve(null));
const chipModule = fetched('ravivozu-chip.wasm', 'arrayBuffer');
const outputScript = fetched('ravivozu-audio.js', 'blob');
export const soundFetched = Promise.all([chipModule, outputScript]);

// Made in the click or key that starts the run, as browsers require; the output itself is
// ready a moment later. Without it (NOSOUND, no AudioWorklet, no secure page, no chip module)
// there is no sound card, as on a PC without one; where the music was wanted the candidate is
// told why it is missing.
const NO_MUSIC = 'The music could not be started in this browser, so the program runs without it.';
const NO_SECURE_MUSIC = 'This browser plays the music only on a secure page (https), so the ' +
                        'program runs without it.';

export function startAudio() {
  if (!soundWanted) return Promise.resolve();
  if (!window.AudioContext || !window.AudioWorkletNode) {
    state.audioProblem = window.isSecureContext ? NO_MUSIC : NO_SECURE_MUSIC;
    return Promise.resolve();
  }
  if (!audioContext) {
    try {
      audioContext = new AudioContext({ latencyHint: 'interactive' });
    } catch (e) {
      state.audioProblem = NO_MUSIC;
      return Promise.resolve();
    }
  }
  audioContext.resume();
  if (output) return Promise.resolve();
  return soundFetched
    .then(([chip, script]) => {
      if (!chip || !script) throw new Error('no chip module');
      return audioContext.audioWorklet.addModule(URL.createObjectURL(script)).then(() => chip);
    })
    .then((chip) => {
      output = new AudioWorkletNode(audioContext, 'ravivozu-output',
                                    { numberOfInputs: 0, outputChannelCount: [2],
                                      processorOptions: { chip } });
      output.port.onmessage = (event) => {
        report = event.data;
        if (endReported) endReported();
        const audio = state.audio;
        audio.played = report.played;
        audio.underruns = report.underruns;
        audio.peak = report.peak;
        audio.loudest = Math.max(audio.loudest, report.peak);
      };
      output.connect(audioContext.destination);
      state.audioProblem = null;
    }).catch(() => {
      output = null;
      state.audioProblem = NO_MUSIC;
    });
}

// A run begins: the output's chip as at power-on, its frames counted from now.
export function startOfSound() {
  if (!output) return;
  state.audio = { rate: audioContext.sampleRate, played: 0, underruns: 0, peak: 0, loudest: 0 };
  report = { played: 0, frame: audioContext.currentTime * audioContext.sampleRate };
  output.port.postMessage('start');
}

export function audioRate() {
  return output ? audioContext.sampleRate : 0;
}

// Frames played so far: the output's last report, moved on by the time since.
export function audioPlayed() {
  const since = audioContext.currentTime * audioContext.sampleRate - report.frame;
  return report.played + Math.max(0, since);
}

// The output's last report of a run, its underruns to the end among them.
export function endOfSound() {
  if (!output) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(done, 1000);  // an output that has stopped reports nothing
    function done() {
      clearTimeout(timer);
      endReported = null;
      resolve();
    }
    endReported = done;
    output.port.postMessage('end');
  });
}

// The chip's register writes since the last call, each with its frame, and the frame up to
// which the output may play.
export function audioRelease(writes, until) {
  output.port.postMessage({ writes, until }, [writes.buffer]);
}
