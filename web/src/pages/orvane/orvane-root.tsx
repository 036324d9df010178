import { BUILD_SETTINGS } from "../../build-settings";

export function OrvaneRoot() {
  return (
    <main className="orvane-app">
      <h1>{BUILD_SETTINGS.productName}</h1>
    </main>
  );
}
